#!/usr/bin/env bash
# install_test.sh BUILD SOURCE CONFIGURATION
# The tool installed as users and packagers install it: `cmake --install`
# from the build folder BUILD, built in CONFIGURATION, into a prefix and under
# a DESTDIR, and `make install` from SOURCE's Makefile. Each install holds
# exactly the tool and its two texts, and the installed tool runs from an
# empty folder. Where a folder cannot be written, `make install` says which,
# and what to run instead, and installs nothing.
#
# `make install` runs in a copy of the Makefile and its scripts, with a cmake
# of ours first on PATH that says how it was called, installs from BUILD and
# builds nothing: BUILD is built already, other tests run from it meanwhile,
# and the Makefile's own build folder may be another one.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
configuration=$3
real_cmake=$(command -v cmake)
tool=$build/apps/cli/vevizovuvazavad

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
# The user nobody makes some of the runs below.
chmod 755 "$work"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# same WHAT EXPECTED ACTUAL
same() {
  if [ "$2" != "$3" ]; then
    fail "$1"
    diff -u --label expected --label actual <(printf '%s' "$2") <(printf '%s' "$3") || true
  fi
}

# run COMMAND...: in `$dir`, its stdout, stderr and status in `$out`, `$err`
# and `$status`, each text with its last newline kept.
dir=$work
run() {
  status=0
  (cd "$dir" && "$@") >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out" && echo .) && out=${out%.}
  err=$(cat "$work/err" && echo .) && err=${err%.}
}

# The demo's narration without what differs from run to run.
masked() {
  sed -E -e 's/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}/<id>/g' \
    -e 's/blake3:[0-9a-f]{64}/blake3:<hash>/g' <<<"$1"
}

mkdir "$work/empty"
dir=$work/empty
run "$tool" --version
built_version=$out
run "$tool" demo
built_demo=$(masked "$out")

# installed WHAT ROOT PREFIX: ROOT holds exactly the tool and its two texts,
# under PREFIX (relative to ROOT), and the tool runs from an empty folder.
installed() {
  local what=$1 root=$2 prefix=$3 expected="" path=""
  for part in ${prefix//\// }; do
    path=${path:+$path/}$part
    expected+="folder $path"$'\n'
  done
  expected+="folder ${path:+$path/}bin
-rwxr-xr-x ${path:+$path/}bin/vevizovuvazavad
folder ${path:+$path/}share
folder ${path:+$path/}share/doc
folder ${path:+$path/}share/doc/vevizovuvazavad
-rw-r--r-- ${path:+$path/}share/doc/vevizovuvazavad/README.md
-rw-r--r-- ${path:+$path/}share/doc/vevizovuvazavad/STATUS.md
"
  same "$what: the files installed" "$expected" \
    "$(cd "$root" && find . -mindepth 1 \( -type d -printf 'folder %P\n' \) -o -printf '%M %P\n' | LC_ALL=C sort -k 2)
"
  local docs=$root/${path:+$path/}share/doc/vevizovuvazavad
  for text in README.md STATUS.md; do
    cmp -s "$source/$text" "$docs/$text" || fail "$what: $text is not the source's"
  done

  local installed_tool=$root/${path:+$path/}bin/vevizovuvazavad
  rm -rf "$work/empty" && mkdir "$work/empty"
  dir=$work/empty
  run "$installed_tool" --version
  same "$what: --version" "0 $built_version" "$status $out$err"
  run "$installed_tool" demo
  same "$what: demo" "0 $built_demo" "$status $(masked "$out")$err"
  same "$what: what demo left in its folder" "" "$(ls -A "$work/empty")"
}

# installing PREFIX_PATH: what cmake --install says as it installs there.
installing() {
  printf -- '-- Install configuration: "%s"\n' "$configuration"
  printf -- '-- Installing: %s\n' "$1/bin/vevizovuvazavad" "$1/share/doc/vevizovuvazavad/README.md" \
    "$1/share/doc/vevizovuvazavad/STATUS.md"
}

# `cmake --install` itself, into a prefix and under a DESTDIR.
dir=$work
run "$real_cmake" --install "$build" --prefix "$work/c"
same "cmake --install --prefix" "0 $(installing "$work/c")
" "$status $out$err"
installed "cmake --install --prefix" "$work/c" ""
run env DESTDIR="$work/cd" "$real_cmake" --install "$build" --prefix /usr/local
same "DESTDIR= cmake --install" "0 $(installing "$work/cd/usr/local")
" "$status $out$err"
installed "DESTDIR= cmake --install" "$work/cd" usr/local

# The Makefile and its scripts, in a build folder configured with no flags,
# as scripts/configure leaves it; scripts/install-deps only says it ran.
tree=$work/tree
mkdir -p "$tree/scripts" "$tree/build" "$work/stubs"
cp "$source/Makefile" "$tree/"
cp "$source/scripts/configure" "$source/scripts/check-install-destination" "$tree/scripts/"
printf '#!/bin/sh\necho scripts/install-deps >&2\n' >"$tree/scripts/install-deps"
: >"$tree/build/CMakeCache.txt"
printf '%q ' -G Ninja >"$tree/build/.configured-with"
cat >"$work/stubs/cmake" <<EOF
#!/bin/sh
case \$1 in
  --build) echo "cmake \$*" >&2 ;;
  --install)
    echo "\${DESTDIR:+DESTDIR=\$DESTDIR }cmake \$*" >&2
    shift 2 && exec "$real_cmake" --install "$build" "\$@"
    ;;
  *) echo "cmake \$*" >&2 && exit 1 ;;
esac
EOF
chmod -R a+rX "$tree" "$work/stubs"
chmod a+x "$tree/scripts/install-deps" "$work/stubs/cmake"
# in_tree COMMAND...: as run, in the tree, with our cmake first on PATH, and
# without what the make that runs these tests, or their environment, would
# pass on to this one.
in_tree() {
  dir=$tree
  run env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u CMAKE_FLAGS -u JOBS -u PREFIX -u DESTDIR PATH="$work/stubs:$PATH" "$@"
}

# made WHAT STATUS STDOUT STDERR: what `make install` ended with.
made() {
  same "$1: status" "$2" "$status"
  same "$1: stdout" "$3" "$out"
  same "$1: stderr" "$4" "$err"
}

# The tool built alone, in the prefix, DESTDIR or both; a note where the
# tool's folder is not on PATH; the tool's place last.
built="cmake --build build -j 3 --target vevizovuvazavad
"
in_tree make install PREFIX="$work/p" JOBS=3
made "make install PREFIX=" 0 "$built$(installing "$work/p")
make install: $work/p/bin is not on your PATH; add it there to call vevizovuvazavad by its name
make install: installed $work/p/bin/vevizovuvazavad
" "scripts/install-deps
cmake --build build -j 3 --target vevizovuvazavad
cmake --install build --prefix $work/p
"
installed "make install PREFIX=" "$work/p" ""

in_tree env PATH="$work/on-path/bin:$work/stubs:$PATH" make install PREFIX="$work/on-path" JOBS=3
made "make install PREFIX= on PATH" 0 "$built$(installing "$work/on-path")
make install: installed $work/on-path/bin/vevizovuvazavad
" "scripts/install-deps
cmake --build build -j 3 --target vevizovuvazavad
cmake --install build --prefix $work/on-path
"

in_tree make install DESTDIR="$work/d" JOBS=3
made "make install DESTDIR=" 0 "$built$(installing "$work/d/usr/local")
make install: installed $work/d/usr/local/bin/vevizovuvazavad
" "scripts/install-deps
cmake --build build -j 3 --target vevizovuvazavad
DESTDIR=$work/d cmake --install build --prefix /usr/local
"
installed "make install DESTDIR=" "$work/d" usr/local

in_tree env DESTDIR="$work/e" make install PREFIX=/opt/vevi JOBS=3
made "DESTDIR= make install PREFIX=" 0 "$built$(installing "$work/e/opt/vevi")
make install: installed $work/e/opt/vevi/bin/vevizovuvazavad
" "scripts/install-deps
cmake --build build -j 3 --target vevizovuvazavad
DESTDIR=$work/e cmake --install build --prefix /opt/vevi
"
installed "DESTDIR= make install PREFIX=" "$work/e" opt/vevi

# Refusals: one line, then make's own, and nothing built or installed.
check_line=$(grep -n 'scripts/check-install-destination' "$tree/Makefile" | cut -d: -f1 || true)
refused() {
  made "$1" 2 "" "make install: $2
make: *** [Makefile:$check_line: install] Error 1
"
}
mkdir -p "$work/in-the-way"
touch "$work/in-the-way/share"
in_tree make install PREFIX=usr
refused "make install PREFIX=usr" "PREFIX must be an absolute path, not 'usr'"
in_tree make install DESTDIR=staging
refused "make install DESTDIR=staging" "DESTDIR must be an absolute path, not 'staging'"
in_tree make install PREFIX="$work/in-the-way"
refused "make install PREFIX=<a file in the way>" "$work/in-the-way/share is not a folder"
same "make install PREFIX=<a file in the way>: what it left" "share" "$(ls -A "$work/in-the-way")"

# Folders that cannot be written, for a user who is not root: the user
# nobody, where the test runs as root.
as_user=()
why_not=""
if [ "$(id -u)" -ne 0 ]; then
  :
elif ! command -v setpriv >/dev/null; then
  why_not="setpriv is not installed"
else
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  "${as_user[@]}" test -x "$tree/scripts/check-install-destination" -a -x "$work/stubs/cmake" 2>/dev/null ||
    why_not="an ordinary user cannot reach the test's temporary folders here"
fi
if [ -n "$why_not" ]; then
  echo "skipped: the refusals to a user who is not root: $why_not"
else
  # A prefix whose bin folder may be written, and the folder share/ is to be
  # made in may not: nothing goes into bin either.
  mkdir -p "$work/half/bin" "$work/locked"
  [ "$(id -u)" -ne 0 ] || chown 65534:65534 "$work/half/bin"
  chmod 555 "$work/half" "$work/locked"
  in_tree "${as_user[@]}" make install PREFIX="$work/half"
  refused "make install PREFIX=<half writable>" \
    "cannot write to $work/half; run it as root, or install for yourself with: make install PREFIX=\$HOME/.local"
  same "make install PREFIX=<half writable>: what it left" "bin" "$(ls -A "$work/half")"
  same "make install PREFIX=<half writable>: what it left in bin" "" "$(ls -A "$work/half/bin")"

  in_tree "${as_user[@]}" make install DESTDIR="$work/locked"
  refused "make install DESTDIR=<locked>" "cannot write to $work/locked; choose a DESTDIR you can write to"

  # The default prefix, as a new user meets it.
  if [ ! -d /usr/local/bin ] || "${as_user[@]}" test -w /usr/local/bin; then
    echo "skipped: make install with the default prefix: /usr/local/bin is missing or writable by an ordinary user here"
  else
    there() { ls -la --time-style=full-iso /usr/local/bin/vevizovuvazavad /usr/local/share/doc/vevizovuvazavad 2>&1 || true; }
    before=$(there)
    in_tree "${as_user[@]}" make install
    # shellcheck disable=SC2016
    refused "make install" \
      'cannot write to /usr/local/bin; run it as root, or install for yourself with: make install PREFIX=$HOME/.local'
    same "make install: what it left in /usr/local" "$before" "$(there)"
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi

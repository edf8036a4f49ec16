/* Loaded into the tool (LD_PRELOAD) by the tests of its writer: a neighbour
 * who changes names, a process killed, or a file system that refuses a call,
 * at chosen steps of a write.
 *
 *   VEVI_MEDDLE  rules separated by '|', each one of
 *                  CALL N: ACTIONS        before the Nth call of CALL
 *                  CALL *: ACTIONS        before every one
 *                  after CALL N: ACTIONS  right after the Nth call returned
 *                  after CALL *: ACTIONS  after every one
 *                Both kinds of rule count the same calls, and a call counts
 *                once, even when a rule refuses it. CALL is one of
 *                  fsync      the flush of a written file or a directory
 *                  write      counted only on regular files
 *                  renameat2  the renames with flags (glibc's renameat does
 *                             not go through it): swaps, and temporaries
 *                             put in place under a name still free
 *                  renameat   the plain renames (glibc's renameat)
 *                  linktarget readlink and readlinkat: a symbolic link
 *                             read, to be followed
 *                  linkat     the naming of an unnamed file
 *                  unlinkat   the removals of temporaries
 *                  tmpfile    openat with O_TMPFILE, an unnamed file
 *                  create     any other openat with O_CREAT: named
 *                             temporaries
 *                  walk       openat with O_PATH: a step of resolving a path
 *                  open       any other openat: the output's own open, and
 *                             its folder opened again to be flushed
 *                  fchown     the owner given to a replacement
 *                  fchmod     the mode given to a staged file
 *                  xattr      fgetxattr, fsetxattr and fremovexattr: its
 *                             access control list
 *                ACTIONS are separated by ';' and run in the tool's folder:
 *                  rename A B | exchange A B | mkdir A | symlink TARGET A |
 *                  unlink A | kill
 *                  mode LOG    appends the octal mode of the call's file to LOG
 *                  chmod MODE  gives the call's file the octal MODE
 *                  held A LOG  appends to LOG how many of the tool's
 *                              descriptors (below 1024) are open on file A
 *                  note LOG    appends the call to LOG: "after " for a rule
 *                              after it, its name, then renameat2's names and
 *                              exchange, noreplace or 0, linkat's names,
 *                              unlinkat's, tmpfile's, create's, walk's and open's name,
 *                              fsync's file, dir or other, fchown's owner
 *                              and group (-1 kept), fchmod's mode, xattr's
 *                              get, set or remove and the attribute
 *                  fail ERRNO  the call is not made and fails with ERRNO, a
 *                              name such as EXDEV; after it, the call was
 *                              made and still fails so
 *                  skip        the call is not made and succeeds (a chmod
 *                              or chown that does nothing)
 *                  busy        renameat2, renameat and unlinkat fail with
 *                              EBUSY where the tool holds a file they name
 *                              open, as SMB shares refuse
 *                  copy N      linkat is not made: its new name becomes a
 *                              copy of the file, with its mode, size and
 *                              modification time, as a file system that
 *                              numbers names rather than files shows a hard
 *                              link (another inode number); with N 2 the
 *                              copy shows two links (it gets a name
 *                              .fuse_hidden.meddler.*, which tests ignore),
 *                              with 1 one, as sshfs shows every file
 *                An argument with *, ? or [ names the first file it matches,
 *                in sorted order; with none, its action is skipped. A rule
 *                that cannot be read ends the tool with status 125.
 *
 * Unless a rule fails it, the call itself then goes on as usual. */
#define _GNU_SOURCE

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

enum {
    FSYNC,
    WRITE,
    RENAMEAT2,
    RENAMEAT,
    LINKTARGET,
    LINKAT,
    UNLINKAT,
    TMPFILE,
    CREATE,
    WALK,
    OPEN,
    FCHOWN,
    FCHMOD,
    XATTR,
    n_calls
};
static const char* const call_names[n_calls] = {"fsync",  "write",    "renameat2", "renameat", "linktarget",
                                                "linkat", "unlinkat", "tmpfile",   "create",   "walk",
                                                "open",   "fchown",   "fchmod",    "xattr"};
static long calls[n_calls];
static int busy; /* the actions' own calls are neither counted nor meddled with */

static const struct {
    const char* name;
    int value;
} errnos[] = {
    {"EINVAL", EINVAL}, {"EPERM", EPERM},   {"EOPNOTSUPP", EOPNOTSUPP}, {"ENOTSUP", ENOTSUP}, {"ENOSYS", ENOSYS},
    {"EXDEV", EXDEV},   {"EIO", EIO},       {"ENOSPC", ENOSPC},         {"EDQUOT", EDQUOT},   {"EEXIST", EEXIST},
    {"ENOENT", ENOENT}, {"EACCES", EACCES}, {"EMLINK", EMLINK},         {"EROFS", EROFS},     {"EBUSY", EBUSY},
    {"EAGAIN", EAGAIN}, {"EINTR", EINTR},   {"ENOTDIR", ENOTDIR},       {"EISDIR", EISDIR},   {"ELOOP", ELOOP},
    {"ESTALE", ESTALE}, {"ERANGE", ERANGE},
};

/* What a rule makes of a call: made as usual, refused (with errno set), or
 * taken as made. */
enum { GO_ON, REFUSED, SKIPPED };

/* One call of the tool's, as the rules see it. */
struct call {
    int kind;
    int fd;               /* its file, for `mode` and `chmod`, or -1 */
    long count;           /* which call of its kind it is; 0 when not meddled with */
    char what[8400];      /* its name and arguments, as `note` writes them */
    int folders[2];       /* the names a rename, a link or a removal takes, */
    const char* names[2]; /* each relative to its folder; NULL when none */
    int flags;            /* linkat's */
};

/* A mistaken rule must not pass for one that never came into play. */
static void unreadable(const char* what) {
    fprintf(stderr, "meddler: cannot read \"%s\"\n", what + strspn(what, " "));
    _exit(125);
}

/* A wildcard argument becomes the first file it matches; false when none does. */
static int expand(char* argument, size_t size) {
    if (!strpbrk(argument, "*?[")) return 1;
    glob_t found;
    const int matched = glob(argument, 0, NULL, &found) == 0;
    if (matched) snprintf(argument, size, "%s", found.gl_pathv[0]);
    globfree(&found);
    return matched;
}

static void append(const char* log_name, const char* line) {
    FILE* log = fopen(log_name, "a");
    if (!log) return;
    fprintf(log, "%s\n", line);
    fclose(log);
}

/* Whether the tool holds open the file that `name` in `folder` names. */
static int held_open(int folder, const char* name) {
    struct stat file, each;
    if (!name || fstatat(folder, name, &file, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.st_mode)) return 0;
    for (int fd = 0; fd < 1024; ++fd)
        if (fstat(fd, &each) == 0 && each.st_dev == file.st_dev && each.st_ino == file.st_ino) return 1;
    return 0;
}

/* linkat's new name made a copy of its file, showing `links` links; 0, or an errno. */
static int copy_for_link(const struct call* c, int links) {
    const int from =
        openat(c->folders[0], c->names[0], O_RDONLY | O_CLOEXEC | (c->flags & AT_SYMLINK_FOLLOW ? 0 : O_NOFOLLOW));
    struct stat status;
    if (from < 0 || fstat(from, &status) != 0) return errno;
    const int to = openat(c->folders[1], c->names[1], O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (to < 0) {
        const int error = errno;
        close(from);
        return error;
    }
    char buffer[65536];
    ssize_t n;
    while ((n = read(from, buffer, sizeof buffer)) > 0)
        if (write(to, buffer, (size_t)n) != n) break;
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    fchmod(to, status.st_mode & 07777);
    futimens(to, times);
    struct stat copied;
    if (links > 1 && fstat(to, &copied) == 0) {
        char hidden[64];
        snprintf(hidden, sizeof hidden, ".fuse_hidden.meddler.%lx", (unsigned long)copied.st_ino);
        linkat(c->folders[1], c->names[1], c->folders[1], hidden, 0);
    }
    close(to);
    close(from);
    return 0;
}

/* Runs one action about call `c`; a `fail` leaves its errno in `error`,
 * -1 there for a call taken as made. */
static void act(const char* action, const struct call* c, int later, int* error) {
    char verb[16], a[512], b[512];
    const int words = sscanf(action, " %15s %511s %511s", verb, a, b);
    if (words < 1) return;
    if ((words >= 2 && !expand(a, sizeof a)) || (words == 3 && !expand(b, sizeof b))) return;
    if (words == 1 && strcmp(verb, "kill") == 0) {
        kill(getpid(), SIGKILL);
    } else if (words == 3 && strcmp(verb, "rename") == 0) {
        renameat2(AT_FDCWD, a, AT_FDCWD, b, 0);
    } else if (words == 3 && strcmp(verb, "exchange") == 0) {
        renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
    } else if (words == 3 && strcmp(verb, "symlink") == 0) {
        symlink(a, b);
    } else if (words == 2 && strcmp(verb, "mkdir") == 0) {
        mkdir(a, 0755);
    } else if (words == 2 && strcmp(verb, "unlink") == 0) {
        unlink(a);
    } else if (words == 2 && strcmp(verb, "mode") == 0) {
        struct stat status;
        FILE* log = fopen(a, "a");
        if (log && fstat(c->fd, &status) == 0) fprintf(log, "%o\n", (unsigned)(status.st_mode & 07777));
        if (log) fclose(log);
    } else if (words == 3 && strcmp(verb, "held") == 0) {
        struct stat file, each;
        int held = 0;
        if (lstat(a, &file) == 0)
            for (int fd = 0; fd < 1024; ++fd)
                held += fstat(fd, &each) == 0 && each.st_dev == file.st_dev && each.st_ino == file.st_ino;
        char line[16];
        snprintf(line, sizeof line, "%d", held);
        append(b, line);
    } else if (words == 2 && strcmp(verb, "note") == 0) {
        char line[sizeof c->what + 8];
        snprintf(line, sizeof line, "%s%s", later ? "after " : "", c->what);
        append(a, line);
    } else if (words == 2 && strcmp(verb, "chmod") == 0) {
        fchmod(c->fd, (mode_t)strtol(a, NULL, 8));
    } else if (words == 1 && strcmp(verb, "skip") == 0) {
        *error = -1;
    } else if (words == 1 && strcmp(verb, "busy") == 0) {
        if (held_open(c->folders[0], c->names[0]) || held_open(c->folders[1], c->names[1])) *error = EBUSY;
    } else if (words == 2 && strcmp(verb, "copy") == 0 && c->kind == LINKAT) {
        const int made = copy_for_link(c, atoi(a));
        *error = made ? made : -1;
    } else if (words == 2 && strcmp(verb, "fail") == 0) {
        size_t i = 0;
        while (i < sizeof errnos / sizeof errnos[0] && strcmp(errnos[i].name, a) != 0) ++i;
        if (i == sizeof errnos / sizeof errnos[0]) unreadable(action);
        *error = errnos[i].value;
    } else {
        unreadable(action);
    }
}

/* Runs the actions of every rule that chose call `c`, before it or after it
 * (`later`); returns the errno a `fail` asked for, -1 for a call taken as
 * made, or 0. */
static int meddle(const struct call* c, int later) {
    const char* rules = getenv("VEVI_MEDDLE");
    char list[4096];
    snprintf(list, sizeof list, "%s", rules);
    const int saved = errno;
    int error = 0;
    busy = 1;
    char* rest = list;
    for (char* rule = strsep(&rest, "|"); rule; rule = strsep(&rest, "|")) {
        char* actions = rule;
        const char* head = strsep(&actions, ":");
        char words[3][16];
        const int n = sscanf(head, "%15s %15s %15s", words[0], words[1], words[2]);
        if (n < 1) continue;
        const int afterward = n == 3 && strcmp(words[0], "after") == 0;
        const char* name = words[afterward];
        const char* which = words[afterward + 1];
        char* end = NULL;
        const long number = strtol(which, &end, 10);
        int kind = 0;
        while (kind < n_calls && strcmp(call_names[kind], name) != 0) ++kind;
        if (n != 2 + afterward || !actions || kind == n_calls || (strcmp(which, "*") != 0 && (*end || number < 1)))
            unreadable(head);
        if (kind != c->kind || afterward != later || (strcmp(which, "*") != 0 && number != c->count)) continue;
        for (char* action = strsep(&actions, ";"); action; action = strsep(&actions, ";"))
            act(action, c, later, &error);
    }
    busy = 0;
    errno = saved;
    return error;
}

/* Counts call `c` and runs the rules before it: GO_ON, REFUSED or SKIPPED. */
__attribute__((format(printf, 2, 3))) static int before(struct call* c, const char* format, ...) {
    if (busy || !getenv("VEVI_MEDDLE")) return GO_ON;
    c->count = ++calls[c->kind];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(c->what, sizeof c->what, format, arguments);
    va_end(arguments);
    const int error = meddle(c, 0);
    if (error == -1) return SKIPPED;
    if (error) errno = error;
    return error ? REFUSED : GO_ON;
}

/* Runs the rules after call `c`, which returned `result`; returns what the
 * tool is to see. */
static long after(const struct call* c, long result) {
    if (c->count == 0) return result;
    const int error = meddle(c, 1);
    if (error <= 0) return result;
    if (c->kind == TMPFILE && result >= 0) close((int)result);
    errno = error;
    return -1;
}

#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))

/* Returns from the interposed call of type TYPE as the rules before it
 * say: -1 when refused, 0 when taken as made (after the rules after it). */
#define MEDDLE_BEFORE(TYPE, C, ...)         \
    switch (before(C, __VA_ARGS__)) {       \
    case REFUSED: return -1;                \
    case SKIPPED: return (TYPE)after(C, 0); \
    default: break;                         \
    }

static const char* kind_of_file(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0) return "other";
    return S_ISREG(status.st_mode) ? "file" : S_ISDIR(status.st_mode) ? "dir" : "other";
}

int fsync(int fd) {
    struct call c = {.kind = FSYNC, .fd = fd};
    MEDDLE_BEFORE(int, &c, "fsync %s", kind_of_file(fd));
    return (int)after(&c, REAL("fsync", int (*)(int))(fd));
}

ssize_t write(int fd, const void* buffer, size_t count) {
    struct call c = {.kind = WRITE, .fd = fd};
    if (!busy && strcmp(kind_of_file(fd), "file") == 0) MEDDLE_BEFORE(ssize_t, &c, "write");
    return after(&c, REAL("write", ssize_t(*)(int, const void*, size_t))(fd, buffer, count));
}

int renameat2(int old_folder, const char* old_name, int new_folder, const char* new_name, unsigned flags) {
    struct call c = {
        .kind = RENAMEAT2, .fd = -1, .folders = {old_folder, new_folder}, .names = {old_name, new_name}, .flags = 0};
    const char* how = flags == RENAME_EXCHANGE    ? "exchange"
                      : flags == RENAME_NOREPLACE ? "noreplace"
                      : flags                     ? "other"
                                                  : "0";
    MEDDLE_BEFORE(int, &c, "renameat2 %s %s %s", old_name, new_name, how);
    return (int)after(&c, REAL("renameat2", int (*)(int, const char*, int, const char*, unsigned))(
                              old_folder, old_name, new_folder, new_name, flags));
}

int renameat(int old_folder, const char* old_name, int new_folder, const char* new_name) {
    struct call c = {
        .kind = RENAMEAT, .fd = -1, .folders = {old_folder, new_folder}, .names = {old_name, new_name}, .flags = 0};
    MEDDLE_BEFORE(int, &c, "renameat %s %s", old_name, new_name);
    return (int)after(
        &c, REAL("renameat", int (*)(int, const char*, int, const char*))(old_folder, old_name, new_folder, new_name));
}

ssize_t readlink(const char* path, char* buffer, size_t size) {
    struct call c = {.kind = LINKTARGET, .fd = -1};
    MEDDLE_BEFORE(ssize_t, &c, "linktarget %s", path);
    return after(&c, REAL("readlink", ssize_t(*)(const char*, char*, size_t))(path, buffer, size));
}

ssize_t readlinkat(int folder, const char* path, char* buffer, size_t size) {
    struct call c = {.kind = LINKTARGET, .fd = -1};
    MEDDLE_BEFORE(ssize_t, &c, "linktarget %s", path);
    return after(&c, REAL("readlinkat", ssize_t(*)(int, const char*, char*, size_t))(folder, path, buffer, size));
}

int linkat(int old_folder, const char* old_name, int new_folder, const char* new_name, int flags) {
    struct call c = {
        .kind = LINKAT, .fd = -1, .folders = {old_folder, new_folder}, .names = {old_name, new_name}, .flags = flags};
    MEDDLE_BEFORE(int, &c, "linkat %s %s", old_name, new_name);
    return (int)after(&c, REAL("linkat", int (*)(int, const char*, int, const char*, int))(
                              old_folder, old_name, new_folder, new_name, flags));
}

int unlinkat(int folder, const char* name, int flags) {
    struct call c = {.kind = UNLINKAT, .fd = -1, .folders = {folder, -1}, .names = {name, NULL}, .flags = 0};
    MEDDLE_BEFORE(int, &c, "unlinkat %s", name);
    return (int)after(&c, REAL("unlinkat", int (*)(int, const char*, int))(folder, name, flags));
}

int fchown(int fd, uid_t owner, gid_t group) {
    struct call c = {.kind = FCHOWN, .fd = fd};
    MEDDLE_BEFORE(int, &c, "fchown %ld %ld", owner == (uid_t)-1 ? -1L : (long)owner,
                  group == (gid_t)-1 ? -1L : (long)group);
    return (int)after(&c, REAL("fchown", int (*)(int, uid_t, gid_t))(fd, owner, group));
}

int fchmod(int fd, mode_t mode) {
    struct call c = {.kind = FCHMOD, .fd = fd};
    MEDDLE_BEFORE(int, &c, "fchmod %o", (unsigned)mode);
    return (int)after(&c, REAL("fchmod", int (*)(int, mode_t))(fd, mode));
}

ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) {
    struct call c = {.kind = XATTR, .fd = fd};
    MEDDLE_BEFORE(ssize_t, &c, "xattr get %s", name);
    return after(&c, REAL("fgetxattr", ssize_t(*)(int, const char*, void*, size_t))(fd, name, value, size));
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    struct call c = {.kind = XATTR, .fd = fd};
    MEDDLE_BEFORE(int, &c, "xattr set %s", name);
    return (int)after(
        &c, REAL("fsetxattr", int (*)(int, const char*, const void*, size_t, int))(fd, name, value, size, flags));
}

int fremovexattr(int fd, const char* name) {
    struct call c = {.kind = XATTR, .fd = fd};
    MEDDLE_BEFORE(int, &c, "xattr remove %s", name);
    return (int)after(&c, REAL("fremovexattr", int (*)(int, const char*))(fd, name));
}

/* Only the opens that may create a file pass a mode. O_TMPFILE holds
 * O_DIRECTORY's bit too, so all of its bits must be there. */
int openat(int folder, const char* name, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    const int unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    const int kind = unnamed ? TMPFILE : (flags & O_CREAT) ? CREATE : (flags & O_PATH) ? WALK : OPEN;
    struct call c = {.kind = kind, .fd = -1};
    MEDDLE_BEFORE(int, &c, "%s %s", call_names[kind], name);
    const int fd = REAL("openat", int (*)(int, const char*, int, ...))(folder, name, flags, mode);
    c.fd = fd;
    return (int)after(&c, fd);
}

/* The same call, as 64-bit file offsets name it; on 64-bit systems glibc's two are one. */
int openat64(int folder, const char* name, int flags, ...) __attribute__((alias("openat")));

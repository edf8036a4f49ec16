// quirkfs: a source folder's files through a FUSE mount that behaves as a
// local disk, or, with --quirk, as real file systems do where they differ
// from one. The tool's tests run on it (scripts/test-on-fuse).
//
// Run as root with -o allow_other, so that tests acting as another user
// reach it: the daemon does every call as root, and the kernel checks each
// caller's permissions against the modes shown (default_permissions, always
// on).

#include <sys/stat.h>

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "mount.hpp"
#include "quirks.hpp"

namespace {

struct Options {
    char* quirk = nullptr;
    char* source = nullptr;
    int help = 0;
    int list = 0;
};

const fuse_opt specs[] = {
    {"--quirk=%s", offsetof(Options, quirk), 0},
    {"-h", offsetof(Options, help), 1},
    {"--help", offsetof(Options, help), 1},
    {"--list-quirks", offsetof(Options, list), 1},
    FUSE_OPT_END,
};

// The first word that is not an option is the source folder; the mount
// point and the rest go on to FUSE.
int take_source(void* data, const char* argument, int key, fuse_args*) {
    auto& options = *static_cast<Options*>(data);
    if (key != FUSE_OPT_KEY_NONOPT || options.source != nullptr) return 1;
    options.source = ::strdup(argument);
    return 0;
}

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: quirkfs [--quirk=NAME[,NAME...]] SOURCE MOUNTPOINT [-f] [-o OPTION,...]\n"
                 "       quirkfs --list-quirks\n"
                 "Passes SOURCE's files through at MOUNTPOINT, with each quirk NAME of a real file system:\n");
    for (const auto& row : quirkfs::quirk_table()) {
        std::fprintf(to, "  %-20.*s %.*s\n", static_cast<int>(row.name.size()), row.name.data(),
                     static_cast<int>(row.effect.size()), row.effect.data());
    }
    std::fprintf(to, "FUSE's own options are in mount.fuse3(8).\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Entries get the very modes their callers ask for.
    ::umask(0);
    fuse_args args = FUSE_ARGS_INIT(argc, argv);
    Options options;
    if (fuse_opt_parse(&args, &options, specs, take_source) != 0) return 1;
    if (options.help != 0) {
        usage(stdout);
        return 0;
    }
    if (options.list != 0) {
        for (const auto& row : quirkfs::quirk_table())
            std::printf("%.*s\n", static_cast<int>(row.name.size()), row.name.data());
        return 0;
    }
    static quirkfs::Mount mount;
    if (options.quirk != nullptr) {
        const auto quirks = quirkfs::quirks_named(options.quirk);
        if (!quirks) {
            std::fprintf(stderr, "quirkfs: no such quirk in %s\n", options.quirk);
            usage(stderr);
            return 1;
        }
        mount.quirks = *quirks;
    }
    if (options.source == nullptr) {
        usage(stderr);
        return 1;
    }
    // The daemon leaves its working folder, so the source is held by its full name.
    char source[PATH_MAX];
    struct stat status {};
    if (::realpath(options.source, source) == nullptr || ::stat(source, &status) != 0 || !S_ISDIR(status.st_mode)) {
        std::fprintf(stderr, "quirkfs: %s is not a folder\n", options.source);
        return 1;
    }
    mount.source = std::string_view(source) == "/" ? "" : source;
    if (fuse_opt_add_arg(&args, "-odefault_permissions") != 0) return 1;
    const int status_of_mount = fuse_main(args.argc, args.argv, &quirkfs::operations(), &mount);
    fuse_opt_free_args(&args);
    return status_of_mount;
}

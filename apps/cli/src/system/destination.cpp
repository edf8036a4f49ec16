#include "system/destination.hpp"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "system/file_identity.hpp"
#include "system/sticky_protection.hpp"

namespace vevizovuvazavad::system {
namespace {

// As a plain write opens an existing output, without truncating it, and
// without O_CREAT: this open never makes a file.
constexpr int open_flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;

// Whether a secret may be written through this open file: only where no one
// else may read it, or into the null device.
bool takes_secrets(const struct stat& status) {
    if (S_ISCHR(status.st_mode) && status.st_rdev == makedev(1, 3)) return true;
    return status.st_uid == ::geteuid() && (status.st_mode & (S_IRGRP | S_IROTH)) == 0;
}

Step<Destination> open_file(FileDescriptor opened, const struct stat& status, FileMode mode) {
    if (mode == FileMode::owner_only && !takes_secrets(status)) return failed(Operation::open, EACCES);
    return OpenFile{std::move(opened), status};
}

// A link of /proc: the kernel follows it to the open file it stands for.
Step<Destination> through_kernel_link(const ResolvedName& resolved, FileMode mode) {
    FileDescriptor opened(::openat(resolved.folder.get(), resolved.name.c_str(), open_flags));
    if (!opened.valid()) return failed(Operation::open, errno);
    auto status = status_of(opened.get());
    if (!status) return std::unexpected(status.error());
    if (S_ISDIR(status->st_mode)) return failed(Operation::open, EISDIR);
    return open_file(std::move(opened), *status, mode);
}

}  // namespace

Step<Destination> destination_of(const std::string& path, FileMode mode) {
    auto resolved = resolve_path(path);
    if (!resolved) return std::unexpected(resolved.error());
    if (resolved->kernel_link) return through_kernel_link(*resolved, mode);
    const int at = resolved->folder.get();
    const char* name = resolved->name.c_str();
    FileDescriptor opened(::openat(at, name, open_flags | O_NOFOLLOW));
    if (!opened.valid()) {
        const int refused = errno;
        // Free: the new content takes the name whole, or finds it taken
        // when placed and starts again.
        if (refused == ENOENT) {
            auto folder = Folder::open(std::move(resolved->folder));
            if (!folder) return failed(Operation::open, folder.error());
            return NewName{*std::move(folder), std::move(resolved->name), std::move(resolved->links)};
        }
        // A link put there since: the write starts again, and follows it
        // where the kernel would.
        if (refused == ELOOP) return name_changed(Operation::open);
        return failed(Operation::open, refused);
    }
    auto status = status_of(opened.get());
    if (!status) return std::unexpected(status.error());
    auto folder_status = status_of(at);
    if (!folder_status) return std::unexpected(folder_status.error());
    if (!may_open_existing(*folder_status, *status)) return failed(Operation::open, EACCES);
    if (!S_ISREG(status->st_mode)) return open_file(std::move(opened), *status, mode);
    auto folder = Folder::open(std::move(resolved->folder));
    if (!folder) return failed(Operation::open, folder.error());
    // What the open reached must still be in the entry that is to be replaced.
    if (!holds_file(folder->fd(), resolved->name, *status)) return name_changed(Operation::look);
    return ExistingName{*std::move(folder), std::move(resolved->name), std::move(opened), *status,
                        std::move(resolved->links)};
}

}  // namespace vevizovuvazavad::system

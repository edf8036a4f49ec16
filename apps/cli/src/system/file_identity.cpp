/*
 * Compares what fstat and fstatat report against a status taken earlier, so callers can tell
 * whether an entry still holds a file they opened or wrote. Identity is device plus inode number;
 * holds_own_file and shows_written loosen it for FUSE, where inode numbers may follow names.
 */
#include "system/file_identity.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>

#include <cerrno>

#include <fmt/format.h>

namespace vevizovuvazavad::system {

Step<struct stat> status_of(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return errno == ENOENT || errno == ESTALE ? name_changed(Operation::look) : failed(Operation::look, errno);
    return status;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool holds_file(int folder, const std::string& name, const struct stat& file) {
    struct stat now {};
    return ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && same_file(now, file);
}

bool holds_own_file(int folder, const std::string& name, const struct stat& file) {
    struct stat now {};
    if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (same_file(now, file)) return true;
    // The fallback needs the same device, a regular file of equal size, and a directory whose file
    // system reports FUSE_SUPER_MAGIC.
    struct statfs system {};
    return now.st_dev == file.st_dev && S_ISREG(now.st_mode) && now.st_size == file.st_size &&
           ::fstatfs(folder, &system) == 0 && system.f_type == FUSE_SUPER_MAGIC;
}

bool shows_written(const struct stat& placed, const struct stat& written) {
    return placed.st_dev == written.st_dev && placed.st_size == written.st_size &&
           placed.st_mtim.tv_sec == written.st_mtim.tv_sec && placed.st_mtim.tv_nsec == written.st_mtim.tv_nsec;
}

std::string proc_link(int fd) { return fmt::format("/proc/self/fd/{}", fd); }

}  // namespace vevizovuvazavad::system

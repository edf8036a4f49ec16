/*
 * Reopens an O_PATH directory for reading where permitted, which a flush needs.
 */
#include "system/folder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vevizovuvazavad::system {

std::expected<Folder, int> Folder::open(FileDescriptor located) {
    FileDescriptor readable(::openat(located.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable.valid()) return Folder(std::move(readable), true);
    // Only EACCES keeps the O_PATH descriptor; readable_ is then false, and flush returns success
    // without syncing.
    if (errno != EACCES) return std::unexpected(errno);
    return Folder(std::move(located), false);
}

std::expected<void, int> Folder::flush() const {
    // Some file systems cannot flush a directory; they report EINVAL.
    if (readable_ && ::fsync(fd_.get()) != 0 && errno != EINVAL) return std::unexpected(errno);
    return {};
}

}  // namespace vevizovuvazavad::system

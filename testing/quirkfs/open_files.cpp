/*
 * Counts, per source device and inode, the descriptors opened through the mount, all under one
 * mutex, so that a rename or removal checked by change_unless_open never runs between an open and
 * its count.
 */
#include "open_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quirkfs {

int OpenFiles::open(const std::function<int()>& opening) {
    const std::lock_guard lock(mutex_);
    const int fd = opening();
    struct stat status {};
    if (fd >= 0 && ::fstat(fd, &status) == 0) ++open_[{status.st_dev, status.st_ino}];
    return fd;
}

void OpenFiles::close(int fd) {
    const std::lock_guard lock(mutex_);
    struct stat status {};
    if (::fstat(fd, &status) == 0) {
        const auto file = open_.find({status.st_dev, status.st_ino});
        // A file opened twice stays busy until both descriptors close; its entry goes at zero, so
        // contains no longer finds it.
        if (file != open_.end() && --file->second == 0) open_.erase(file);
    }
    ::close(fd);
}

int OpenFiles::change_unless_open(std::initializer_list<std::reference_wrapper<const std::string>> paths,
                                  const std::function<int()>& change) {
    const std::lock_guard lock(mutex_);
    for (const std::string& path : paths) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0 && open_.contains({status.st_dev, status.st_ino})) return -EBUSY;
    }
    return change();
}

}  // namespace quirkfs

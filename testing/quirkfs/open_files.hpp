#pragma once
// Which files are open through the mount, for a file system that refuses to
// rename or remove them. Files are told apart by the source's inode, so that
// a file open under one name is busy under all of its names.

#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace quirkfs {

class OpenFiles {
public:
    // Runs `opening` (a descriptor, or -errno) and counts the file it opened.
    // The table is held meanwhile, so that no rename slips between the
    // open and its count.
    int open(const std::function<int()>& opening);
    // Uncounts the file of `fd` and closes it.
    void close(int fd);
    // Runs `change` (0 or -errno) unless one of `paths` names an open file:
    // -EBUSY then. The table is held meanwhile.
    int change_unless_open(std::initializer_list<std::reference_wrapper<const std::string>> paths,
                           const std::function<int()>& change);

private:
    using Identity = std::pair<dev_t, ino_t>;
    std::mutex mutex_;
    std::map<Identity, int> open_;
};

}  // namespace quirkfs

#include "system/same_entry.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include "system/path_resolution.hpp"

namespace vevizovuvazavad::system {
std::optional<WriteEntry> WriteEntry::of(const std::string& path) {
    const auto resolved = resolve_path(path);
    if (!resolved || resolved->kernel_link) return std::nullopt;
    struct stat folder {};
    if (::fstat(resolved->folder.get(), &folder) != 0) return std::nullopt;
    std::optional<std::pair<dev_t, ino_t>> file;
    struct stat status {};
    if (::fstatat(resolved->folder.get(), resolved->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(status.st_mode)) return std::nullopt;
        file.emplace(status.st_dev, status.st_ino);
    }
    return WriteEntry(folder.st_dev, folder.st_ino, resolved->name, file);
}

std::optional<FileAtPath> FileAtPath::of(std::string path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileAtPath(std::move(path), status.st_dev, status.st_ino, status.st_nlink);
}

bool WriteEntry::holds_file_at(const std::string& path) const {
    if (!file_) return false;
    const auto file = FileAtPath::of(path);
    return file && holds(*file);
}

bool WriteEntry::holds(const FileAtPath& file) const {
    // Most paths are told apart by their file alone, without resolving them.
    if (!file_ || std::pair(file.device_, file.inode_) != *file_) return false;
    // A file of one name is in one entry, however the path spells it (even
    // on a file system that ignores case); a second name is another entry.
    if (file.links_ == 1) return true;
    const auto entry = of(file.path_);
    return entry && *entry == *this;
}

}  // namespace vevizovuvazavad::system

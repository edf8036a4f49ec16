#include "system/sticky_protection.hpp"

#include <unistd.h>

#include <charconv>
#include <string>

#include "system/read_file.hpp"

namespace vevizovuvazavad::system {
namespace {

// The setting fs.`name`, or `strictest` where it cannot be read.
int setting(const char* name, int strictest) {
    const auto text = read_file(std::string("/proc/sys/fs/") + name, 16);
    int value = 0;
    if (!text || std::from_chars(text->data(), text->data() + text->size(), value).ec != std::errc{}) return strictest;
    return value;
}

bool sticky(const struct stat& folder) { return (folder.st_mode & S_ISVTX) != 0; }

}  // namespace

bool may_follow_link(const struct stat& folder, const struct stat& link) {
    if (link.st_uid == ::geteuid() || link.st_uid == folder.st_uid) return true;
    if (!sticky(folder) || (folder.st_mode & S_IWOTH) == 0) return true;
    return setting("protected_symlinks", 1) == 0;
}

bool may_open_existing(const struct stat& folder, const struct stat& file) {
    if (!sticky(folder) || file.st_uid == folder.st_uid || file.st_uid == ::geteuid()) return true;
    // The kernel asks the setting of a FIFO or a regular file only; 0 lets it through.
    const int level = S_ISFIFO(file.st_mode)  ? setting("protected_fifos", 2)
                      : S_ISREG(file.st_mode) ? setting("protected_regular", 2)
                                              : 1;
    if (level == 0) return true;
    // A world-writable directory protects what any other user owns; at 2, a
    // group-writable one protects FIFOs and regular files too.
    if ((folder.st_mode & S_IWOTH) != 0) return false;
    return (folder.st_mode & S_IWGRP) == 0 || level < 2 || !(S_ISFIFO(file.st_mode) || S_ISREG(file.st_mode));
}

}  // namespace vevizovuvazavad::system

#pragma once
// Looks at files: an open file's status, whether two looks saw the same
// file, and whether a directory entry holds a known file.

#include <sys/stat.h>

#include <string>

#include "system/write_step.hpp"

namespace vevizovuvazavad::system {

// The status of the open file `fd`. A file system that looks files up by
// name (FUSE) misses an open file once another took its name (ENOENT,
// ESTALE): a name that changed, so the write starts again.
Step<struct stat> status_of(int fd);

bool same_file(const struct stat& a, const struct stat& b);

// Whether the entry `name` in `folder` holds the file of status `file`,
// without following a link there.
bool holds_file(int folder, const std::string& name, const struct stat& file);

// Whether the entry `name` in `folder`, a name this process gave to the
// file of status `file` (one no one else chooses, or one it just filled),
// still holds that file: by its inode number, or, on FUSE, whose file
// systems need not keep a file's inode number (rclone numbers names, not
// files), by a regular file of the same size.
bool holds_own_file(int folder, const std::string& name, const struct stat& file);

// Whether `placed`, a name this process has just made for the file it
// wrote, of status `written`, shows that file where the file system gives
// each name an inode number of its own and may report one link for every
// file (FUSE without stable inode numbers, such as sshfs): same device,
// size and modification time. Only a check of a name this process just
// made, which held no file before, may rely on it.
bool shows_written(const struct stat& placed, const struct stat& written);

// The kernel's link to this process's open file `fd`, /proc/self/fd/N.
std::string proc_link(int fd);

}  // namespace vevizovuvazavad::system

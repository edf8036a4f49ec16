#pragma once
// The kernel's protection of shared sticky directories (fs.protected_*),
// applied where the tool must decide itself what a plain `> path` write
// would be refused: following a link it reads through its own descriptor,
// and opening an existing file, which it does without O_CREAT so that the
// open can never make one. Each setting is read from /proc/sys where it can
// be; where it cannot, the strictest value applies.

#include <sys/stat.h>

namespace vevizovuvazavad::system {

// Whether the kernel follows the link of status `link` in the directory of
// status `folder` (fs.protected_symlinks).
bool may_follow_link(const struct stat& folder, const struct stat& link);

// Whether the kernel lets an O_CREAT open reach the existing regular file or
// FIFO of status `file` in the directory of status `folder`
// (fs.protected_regular, fs.protected_fifos).
bool may_open_existing(const struct stat& folder, const struct stat& file);

}  // namespace vevizovuvazavad::system

#pragma once
// What a quirkfs mount serves: the source folder's files, with its quirks.

#include <fuse.h>

#include <string>

#include "open_files.hpp"
#include "quirks.hpp"

namespace quirkfs {

struct Mount {
    std::string source;  // absolute, without a trailing slash
    Quirks quirks;
    OpenFiles open_files;  // counted only with busy-open
};

// The calls of the mount, each passed through to the source folder with the
// mount's quirks applied. They find the Mount as the FUSE context's private
// data.
const fuse_operations& operations();

}  // namespace quirkfs

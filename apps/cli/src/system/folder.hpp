#pragma once
// A directory opened to create, rename and flush files in.

#include <expected>
#include <string>

#include "system/file_descriptor.hpp"

namespace vevizovuvazavad::system {

class Folder {
public:
    // The directory `located` holds, opened only to name files in (O_PATH),
    // opened again for reading where the user may read it; one the user may
    // write but not read stays only for naming files in, and cannot be
    // flushed.
    static std::expected<Folder, int> open(FileDescriptor located);

    int fd() const { return fd_.get(); }
    // Whether it is open for reading, which an advisory lock and a flush need.
    bool readable() const { return readable_; }
    // Flushes the directory's entries to stable storage.
    std::expected<void, int> flush() const;

private:
    Folder(FileDescriptor fd, bool readable) : fd_(std::move(fd)), readable_(readable) {}
    FileDescriptor fd_;
    bool readable_;
};

}  // namespace vevizovuvazavad::system

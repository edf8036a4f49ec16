#pragma once
// Replacing files' whole content. What the writer promises, each with its
// limit:
// - Where the shell's `> path` may write, and only there: the path is
//   resolved once, by descriptors, following links only where the kernel
//   would (path_resolution.hpp); an existing file is opened for writing with
//   the kernel's permission checks. Otherwise the write is refused with that
//   open's error. Limit: without /proc/sys the strictest sticky-folder
//   protection applies.
// - Whole or not at all: the new content is staged beside the entry,
//   flushed, and takes the entry (commit.hpp). Limit: a device, a pipe or a
//   file reached through a link of /proc is written through.
// - Durable: the directories are flushed last, so a file reported written
//   survives a power loss. Limit: a directory the user may not read cannot
//   be flushed; a flush that fails once the files are in place fails the
//   write with the files kept.
// - Nothing left, nothing of anyone else's removed: a temporary name is
//   removed only while it holds the file it was given. Limit: a process
//   killed after its file got a temporary name leaves that name.
// - Changes under the write: an entry, or a link followed to it, that
//   changed starts the write again; after eight tries it fails with EAGAIN,
//   and at once where a device or pipe was opened, which is never opened
//   twice.

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "system/commit.hpp"
#include "system/destination.hpp"
#include "system/write_step.hpp"

namespace vevizovuvazavad::system {

struct FileReplacement {
    std::string path;
    FileContent content;
    FileMode mode;
};

// Which of the files could not be replaced, the operation that failed and
// its error number (the open's own when the output is refused).
struct ReplaceFailure {
    std::size_t index;
    Operation operation;
    int error_number;
};

// Replaces each file with its content. A symbolic link stays a link: the file
// it leads to is replaced.
//
// All or nothing: every file is written and flushed, and every entry checked
// to still hold what its file was written against, before the first is put
// in place; they are then put in place in order, and if one cannot be, those
// before it are taken back. Limit: what was written through cannot be taken
// back, and a process killed between two files can leave some replaced and
// not others.
std::expected<void, ReplaceFailure> replace_files(std::span<const FileReplacement> files);

// One file: replace_files with `content`, or with `bytes` as the whole content.
std::expected<void, int> replace_file(const std::string& path, const FileContent& content, FileMode mode);
std::expected<void, int> replace_file(const std::string& path, std::string_view bytes, FileMode mode);

}  // namespace vevizovuvazavad::system

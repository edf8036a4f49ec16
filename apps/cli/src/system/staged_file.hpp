#pragma once
// A file's new content, staged in the directory whose entry it is to take,
// and the names this process gives to files there for a while.
//
// The staged file is created, filled and flushed, then either takes an entry
// (a free one, or one swapped or renamed over) or is discarded. Where the
// file system allows, it has no name until it takes its entry or needs one
// to be swapped or renamed; otherwise it has a temporary name from the
// start. A process killed while it has a temporary name can leave that name
// behind. A temporary name is removed only while it still holds the file it
// was given to: a file someone else moved there is theirs. A named file is
// closed before it is renamed and before its name goes: some file systems
// (SMB) refuse to rename or remove a file that is open.

#include <sys/stat.h>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "system/file_descriptor.hpp"
#include "system/folder.hpp"
#include "system/write_step.hpp"

namespace vevizovuvazavad::system {

// A name beside `beside` that no one else chose: ".{beside}.{12 hex}.tmp".
std::string temporary_name(std::string_view beside);

// A name in a directory that this process gave to a known file.
class TemporaryName {
public:
    // A fresh second name for the file at entry `name` of `folder`, which
    // must be `file`: a hard link, taken only where the file system shows it
    // to be that very file (the same inode number, more than one link).
    // None where the file system makes no hard link, or one it shows as
    // another file (FUSE without stable inode numbers, or with one link
    // for every file); that name goes again.
    static Step<std::optional<TemporaryName>> link_to(int folder, const std::string& name, const struct stat& file);
    // The file at entry `name` of `folder`, which must be `file`, renamed
    // to a fresh name: the entry is then free. Where the entry held another
    // file by then, that one goes back, and the write starts again.
    static Step<TemporaryName> move_from(int folder, const std::string& name, const struct stat& file);

    TemporaryName(int folder, std::string name, const struct stat& file)
        : folder_(folder), name_(std::move(name)), file_(file) {}
    TemporaryName(TemporaryName&& other) noexcept
        : folder_(other.folder_), name_(std::exchange(other.name_, {})), file_(other.file_) {}
    TemporaryName& operator=(TemporaryName&&) = delete;

    const std::string& name() const { return name_; }
    // Whether the name still holds the file it was given to.
    bool holds_its_file() const;
    // Renames the file over the entry `entry`, which then holds it; the name
    // is gone. A name that no longer holds its file is left alone.
    Step<> rename_over(const std::string& entry);
    // The same, to an entry that must be free: a file someone put there
    // meanwhile is never replaced, the write starts again instead.
    Step<> rename_to_free(const std::string& entry);
    // Swaps the file with the one in the entry `entry`, which must be
    // `file`: the name then holds `file`.
    Step<> exchange_with(const std::string& entry, const struct stat& file);
    // The file was written since: its status now.
    void filled(const struct stat& file) { file_ = file; }
    // Removes the name if it still holds its file; either way it is no
    // longer this process's. The error number of a removal that failed.
    std::expected<void, int> remove();
    // The name is no longer this process's to remove: it took an entry, or
    // now holds another file. Returns it.
    std::string release() noexcept { return std::exchange(name_, {}); }

private:
    int folder_;  // owned by whoever owns this, which outlives it
    std::string name_;
    struct stat file_;
};

class StagedFile {
public:
    // An empty file in `folder`, which must stay open while this lives, with
    // the permission bits `mode`; `beside` is the name it is meant for.
    static Step<StagedFile> create(const Folder& folder, std::string_view beside, mode_t mode);
    StagedFile(StagedFile&&) noexcept = default;
    StagedFile& operator=(StagedFile&&) = delete;

    // Open until the file is placed.
    int fd() const { return file_.get(); }
    // The file's own status, which entries are checked against.
    const struct stat& status() const { return status_; }

    // Gives the file the entry `name`, which must be free: a file someone put
    // there meanwhile is never replaced, the write starts again instead. The
    // status of the file as that entry shows it: the file's own as written,
    // but where each name has its own inode number (FUSE without stable
    // ones).
    Step<struct stat> take_free_name(const std::string& name);
    // Swaps the file with the one in the entry `name`. That one then waits
    // under the staged file's temporary name, returned; swapping the two
    // names again takes it back. Fails where the file system cannot swap
    // names (cannot_here).
    Step<std::string> exchange_with(const std::string& name);
    // Renames the file over the entry `name`, whatever it holds.
    Step<> rename_over(const std::string& name);

    // Lets go of a file that did not take its entry: closes it and removes
    // its temporary name, if it still has one. The error number of a
    // removal that failed.
    std::expected<void, int> discard();

private:
    StagedFile(const Folder& folder, std::string_view beside, FileDescriptor file, const struct stat& status)
        : folder_(folder.fd()), beside_(beside), status_(status), file_(std::move(file)) {}

    static Step<StagedFile> made(const Folder& folder, std::string_view beside, FileDescriptor file,
                                 std::optional<std::string> name);
    // A swap or a rename needs a name to move: from here on a process killed
    // leaves the file behind.
    Step<> take_temporary_name();
    // Closes the file before its name is moved, keeping its status as
    // written; a failing close fails the write.
    Step<> close();

    int folder_;
    std::string beside_;
    struct stat status_;
    // As written, once closed: how a name made for it by hard link is known
    // where each name has its own inode number.
    struct stat written_ {};
    // None while unnamed, and once it took its entry. Declared before the
    // file, so that the file is closed before its name goes.
    std::optional<TemporaryName> temporary_;
    FileDescriptor file_;
};

}  // namespace vevizovuvazavad::system

#pragma once
// The files of one replacement, staged, then put in place together: each
// takes its place in order, back to back, and when one cannot, those before
// it are taken back, last first, so that a failure changes none of them.

#include <concepts>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "system/destination.hpp"
#include "system/staged_file.hpp"
#include "system/write_step.hpp"

namespace vevizovuvazavad::system {

// What a file is filled with: written to the open file from its start, again
// for each try; the error number of the write that failed.
using FileContent = std::function<std::expected<void, int>(int fd)>;

// A file staged to take a name not there yet.
class NewFile {
public:
    NewFile(NewName entry, StagedFile staged) : entry_(std::move(entry)), staged_(std::move(staged)) {}

    bool unchanged() const;
    Step<> place();
    bool take_back();
    std::expected<void, int> finish() { return staged_.discard(); }
    std::expected<void, int> discard() { return staged_.discard(); }
    const Folder* folder() const { return &entry_.folder; }

private:
    NewName entry_;  // declared before the staged file, which names files in its folder
    StagedFile staged_;
    // The file as its new entry shows it, once placed.
    std::optional<struct stat> placed_;
};

// A file staged to replace the file in an existing entry.
class ReplacingFile {
public:
    ReplacingFile(ExistingName entry, StagedFile staged) : entry_(std::move(entry)), staged_(std::move(staged)) {}

    bool unchanged() const;
    Step<> place();
    bool take_back();
    // Removes the replaced file's temporary name.
    std::expected<void, int> finish();
    std::expected<void, int> discard() { return staged_.discard(); }
    const Folder* folder() const { return &entry_.folder; }
    // No file is placed after this one, so none can fail and have it taken
    // back: where names cannot be swapped, it is renamed over the replaced
    // file, which is kept nowhere.
    void place_last() { last_ = true; }

private:
    // Where names cannot be swapped.
    Step<> rename_over();
    // Where a hard link does not show the same file either.
    Step<> rename_aside();

    ExistingName entry_;
    StagedFile staged_;
    enum class Placed {
        no,
        swapped,   // with the entry's file, which waits under a temporary name
        kept,      // renamed over the entry's file, kept under a second name
        aside,     // in the entry, whose file was renamed to a temporary name
        for_good,  // renamed over the entry's file, which is kept nowhere
    };
    Placed placed_ = Placed::no;
    bool last_ = false;
    // The file as the entry shows it, once placed aside.
    struct stat placed_status_ {};
    // Where the replaced file waits while it can still be put back.
    std::optional<TemporaryName> displaced_;
};

// A device, a pipe or a file reached through /proc: written when the files
// are put in place, which cannot be taken back. The open file outlives a try
// that starts again: a pipe's reader has seen its end once the writer's open
// is dropped, and an open again would wait for a reader for ever.
class WrittenThrough {
public:
    WrittenThrough(OpenFile& file, const FileContent& content) : file_(&file), content_(&content) {}

    bool unchanged() const { return true; }
    Step<> place();
    bool take_back() const { return !written_; }
    std::expected<void, int> finish() { return {}; }
    std::expected<void, int> discard() { return {}; }
    const Folder* folder() const { return nullptr; }

private:
    OpenFile* file_;  // owned by the replacement, across its tries
    const FileContent* content_;
    bool written_ = false;
};

// What each kind of output does in a commit.
template <class Kind>
concept OutputKind = requires(Kind output, const Kind& seen) {
    // Whether its entry, and the links that led there, still hold what the
    // file was staged against: checked for every output before any is placed.
    { seen.unchanged() } -> std::same_as<bool>;
    // Puts it in place; a changed entry asks for the write to start again.
    { output.place() } -> std::same_as<Step<>>;
    // Undoes place(), leaving what someone else put there since; false where
    // it could not be undone.
    { output.take_back() } -> std::same_as<bool>;
    // Once every output is in place: removes what it replaced, and any
    // temporary name left; the error number of a removal that failed.
    { output.finish() } -> std::same_as<std::expected<void, int>>;
    // Once a try did not put every output in place, or the write stops: lets
    // go of the staged file, removing its temporary name; the error number
    // of a removal that failed.
    { output.discard() } -> std::same_as<std::expected<void, int>>;
    // The directory to flush once all are in place; none for one written through.
    { seen.folder() } -> std::same_as<const Folder*>;
};

using Output = std::variant<NewFile, ReplacingFile, WrittenThrough>;
static_assert(OutputKind<NewFile> && OutputKind<ReplacingFile> && OutputKind<WrittenThrough>);

// Where a commit stopped: the file that could not be put in place, and why.
// A commit that could not take back every earlier file fails rather than
// starting again, which would put such a file in place twice.
struct CommitStop {
    std::size_t index;
    NotDone why;
};

// Puts the staged files in place in order, then removes the files they
// replaced and flushes their directories. Whatever stops it, a failed step
// or an exception, takes back the files already placed. A replaced file
// that cannot be removed, or a directory that cannot be flushed, fails the
// commit with every file in place.
std::expected<void, CommitStop> commit(std::span<Output> outputs);

}  // namespace vevizovuvazavad::system

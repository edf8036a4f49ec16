#include "system/commit.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "system/file_identity.hpp"

namespace vevizovuvazavad::system {
namespace {

// Takes back the placed files, last first: false when one could not be.
bool take_back(std::span<Output> placed) {
    bool all = true;
    for (std::size_t i = placed.size(); i-- > 0;)
        all = std::visit([](auto& output) { return output.take_back(); }, placed[i]) && all;
    return all;
}

}  // namespace

bool NewFile::unchanged() const {
    struct stat there {};
    return ::fstatat(entry_.folder.fd(), entry_.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
           entry_.links.unchanged();
}

Step<> NewFile::place() {
    auto taken = staged_.take_free_name(entry_.name);
    if (!taken) return std::unexpected(taken.error());
    placed_ = *taken;
    return {};
}

bool NewFile::take_back() {
    // Only the name given; what someone put there since is theirs.
    if (placed_ && holds_own_file(entry_.folder.fd(), entry_.name, *placed_))
        ::unlinkat(entry_.folder.fd(), entry_.name.c_str(), 0);
    placed_.reset();
    return true;
}

bool ReplacingFile::unchanged() const {
    return holds_file(entry_.folder.fd(), entry_.name, entry_.status) && entry_.links.unchanged();
}

Step<> ReplacingFile::place() {
    auto swapped = staged_.exchange_with(entry_.name);
    if (!swapped) {
        if (swapped.error().then == NotDone::Then::fail && cannot_here(swapped.error().error_number))
            return rename_over();
        return std::unexpected(swapped.error());
    }
    placed_ = Placed::swapped;
    displaced_.emplace(entry_.folder.fd(), *std::move(swapped), entry_.status);
    // By the swap the entry may have held another file: that one goes back,
    // and the write starts again.
    if (displaced_->holds_its_file()) return {};
    if (!take_back()) return failed(Operation::exchange, EAGAIN);
    return name_changed(Operation::exchange);
}

// The replaced file is checked to be in the entry just before the rename.
// Unless no file follows, it is kept first, so that it can be put back: under
// a second name, where the file system shows one to be that file, else
// renamed aside.
Step<> ReplacingFile::rename_over() {
    // Closed first: some file systems (SMB) refuse to rename a file, or to
    // rename another over it, while it is open.
    entry_.opened = FileDescriptor();
    if (!last_) {
        auto kept = TemporaryName::link_to(entry_.folder.fd(), entry_.name, entry_.status);
        if (!kept) return std::unexpected(kept.error());
        if (!*kept) return rename_aside();
        displaced_.emplace(std::move(**kept));
    }
    if (!unchanged()) return name_changed(Operation::look);
    if (auto renamed = staged_.rename_over(entry_.name); !renamed) return renamed;
    placed_ = last_ ? Placed::for_good : Placed::kept;
    return {};
}

// For a moment the entry holds no file; a file someone puts there then is
// never replaced.
Step<> ReplacingFile::rename_aside() {
    auto moved = TemporaryName::move_from(entry_.folder.fd(), entry_.name, entry_.status);
    if (!moved) return std::unexpected(moved.error());
    displaced_.emplace(*std::move(moved));
    auto taken = staged_.take_free_name(entry_.name);
    if (taken) {
        placed_status_ = *taken;
        placed_ = Placed::aside;
        return {};
    }
    if (auto back = displaced_->rename_to_free(entry_.name); back) {
        displaced_.reset();
        return std::unexpected(taken.error());
    }
    // Someone took the entry meanwhile: the replaced file stays under its
    // temporary name, for its owner to find, rather than be lost.
    displaced_->release();
    displaced_.reset();
    return failed(Operation::rename, EAGAIN);
}

std::expected<void, int> ReplacingFile::finish() {
    // Closed first: some file systems (FUSE) keep a removed file that is
    // still open under a hidden name of their own, and some (SMB) refuse to
    // remove it. Its temporary name keeps its inode number from being taken
    // meanwhile.
    entry_.opened = FileDescriptor();
    std::expected<void, int> removed;
    if (displaced_) removed = displaced_->remove();
    displaced_.reset();
    auto discarded = staged_.discard();
    return removed ? discarded : removed;
}

bool ReplacingFile::take_back() {
    bool back = false;
    switch (placed_) {
    case Placed::no: return true;
    case Placed::for_good: return false;
    case Placed::swapped:
        // Swapped again, the staged file is back under the temporary name,
        // and goes with it.
        back = displaced_->exchange_with(entry_.name, staged_.status()).has_value();
        break;
    case Placed::kept:
        back = holds_file(entry_.folder.fd(), entry_.name, staged_.status()) &&
               displaced_->rename_over(entry_.name).has_value();
        break;
    case Placed::aside:
        back = holds_own_file(entry_.folder.fd(), entry_.name, placed_status_) &&
               displaced_->rename_over(entry_.name).has_value();
        break;
    }
    if (!back) {
        // Someone changed the entry since: the replaced file stays under its
        // temporary name, for its owner to find, rather than be lost.
        displaced_->release();
        placed_ = Placed::for_good;
        return false;
    }
    // Swapped back, the temporary name holds the staged file, which goes.
    auto removed = displaced_->remove();
    displaced_.reset();
    placed_ = Placed::no;
    return removed.has_value();
}

Step<> WrittenThrough::place() {
    const int fd = file_->opened.get();
    if (S_ISREG(file_->status.st_mode) && ::ftruncate(fd, 0) != 0) return failed(Operation::write, errno);
    written_ = true;
    if (auto written = (*content_)(fd); !written) return failed(Operation::write, written.error());
    // Closed now, so that a failing close is seen.
    if (file_->opened.close() != 0) return failed(Operation::write, errno);
    return {};
}

std::expected<void, CommitStop> commit(std::span<Output> outputs) {
    if (auto* last = outputs.empty() ? nullptr : std::get_if<ReplacingFile>(&outputs.back())) last->place_last();
    std::size_t placing = 0;
    try {
        for (; placing < outputs.size(); ++placing) {
            auto placed = std::visit([](auto& output) { return output.place(); }, outputs[placing]);
            if (placed) continue;
            NotDone why = placed.error();
            if (!take_back(outputs.first(placing))) why.then = NotDone::Then::fail;
            return std::unexpected(CommitStop{placing, why});
        }
    } catch (...) {
        take_back(outputs.first(std::min(placing + 1, outputs.size())));
        throw;
    }
    std::optional<CommitStop> stop;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        auto finished = std::visit([](auto& output) { return output.finish(); }, outputs[i]);
        if (!finished && !stop) stop = CommitStop{i, {NotDone::Then::fail, Operation::remove, finished.error()}};
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Folder* folder = std::visit([](const auto& output) { return output.folder(); }, outputs[i]);
        auto flushed = folder ? folder->flush() : std::expected<void, int>{};
        if (!flushed && !stop) stop = CommitStop{i, {NotDone::Then::fail, Operation::flush, flushed.error()}};
    }
    if (stop) return std::unexpected(*stop);
    return {};
}

}  // namespace vevizovuvazavad::system

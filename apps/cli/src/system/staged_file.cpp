#include "system/staged_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "system/file_identity.hpp"

namespace vevizovuvazavad::system {
namespace {

// Leaves space in a 255-byte file name for the temporary's prefix and suffix.
constexpr std::size_t max_name_in_temporary = 200;
// How many fresh names are tried before the directory is taken to be full
// of them.
constexpr int max_temporary_names = 16;

// Whether files are made without a name: only where /proc can name them,
// and not once the file system refused the name (unnamed files that cannot
// be linked): named temporaries then serve, for the rest of the process.
bool& unnamed_files_usable() {
    static bool usable = ::access("/proc/self/fd", X_OK) == 0;
    return usable;
}

// An unnamed file that cannot be given a name: the write starts again, with
// named temporaries.
std::unexpected<NotDone> unnamed_files_refused(Operation operation) {
    unnamed_files_usable() = false;
    return name_changed(operation);
}

// A fresh name beside `beside`, once `make` succeeded with it: `make`
// returns 0, or -1 with errno, EEXIST when the name was taken already.
template <class Make>
Step<std::string> fresh_name(std::string_view beside, Operation operation, Make make) {
    for (int attempt = 0; attempt < max_temporary_names; ++attempt) {
        std::string name = temporary_name(beside);
        if (make(name) == 0) return name;
        if (errno != EEXIST) return failed(operation, errno);
    }
    return failed(operation, EEXIST);
}

// Renames `from` to `to` in `folder` unless `to` holds something: 0, or -1
// with errno, EEXIST when it does. Where the file system knows no flag for
// that, `to` is checked free just before the rename, which would replace a
// file made there in between.
int rename_to_free_name(int folder, const char* from, const char* to) {
    if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return 0;
    if (!cannot_here(errno)) return -1;
    struct stat there {};
    if (::fstatat(folder, to, &there, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (errno != ENOENT) return -1;
    return ::renameat(folder, from, folder, to);
}

}  // namespace

// As with new identifiers, the random source was checked at start-up: a
// failure now leaves no sound way on.
std::string temporary_name(std::string_view beside) {
    std::array<unsigned char, 6> noise{};
    if (::getentropy(noise.data(), noise.size()) != 0) std::abort();
    return fmt::format(".{}.{:02x}.tmp", beside.substr(0, max_name_in_temporary), fmt::join(noise, ""));
}

Step<std::optional<TemporaryName>> TemporaryName::link_to(int folder, const std::string& name,
                                                          const struct stat& file) {
    auto fresh = fresh_name(name, Operation::link, [&](const std::string& candidate) {
        return ::linkat(folder, name.c_str(), folder, candidate.c_str(), 0);
    });
    if (!fresh && fresh.error().error_number == ENOENT) return name_changed(Operation::link);
    if (!fresh && cannot_here(fresh.error().error_number)) return std::nullopt;
    if (!fresh) return std::unexpected(fresh.error());
    struct stat linked {};
    if (::fstatat(folder, fresh->c_str(), &linked, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        ::unlinkat(folder, fresh->c_str(), 0);  // just made, and this process's
        return failed(Operation::look, error);
    }
    TemporaryName kept(folder, *std::move(fresh), linked);
    // The link reached whatever the entry held at that moment. Where it
    // shows the file, that was the file; where it shows another, nothing
    // here tells which file it named, and the name goes again.
    if (same_file(linked, file) && linked.st_nlink > 1) return kept;
    if (auto removed = kept.remove(); !removed) return failed(Operation::remove, removed.error());
    return std::nullopt;
}

Step<TemporaryName> TemporaryName::move_from(int folder, const std::string& name, const struct stat& file) {
    auto fresh = fresh_name(name, Operation::rename, [&](const std::string& candidate) {
        return rename_to_free_name(folder, name.c_str(), candidate.c_str());
    });
    if (!fresh && fresh.error().error_number == ENOENT) return name_changed(Operation::rename);
    if (!fresh) return std::unexpected(fresh.error());
    TemporaryName moved(folder, *std::move(fresh), file);
    if (moved.holds_its_file()) return moved;
    // Another file was there by then: it goes back where it was, or, where
    // that was taken meanwhile, stays under the name for its owner to find.
    const std::string theirs = moved.release();
    rename_to_free_name(folder, theirs.c_str(), name.c_str());
    return name_changed(Operation::rename);
}

bool TemporaryName::holds_its_file() const { return !name_.empty() && holds_own_file(folder_, name_, file_); }

Step<> TemporaryName::rename_over(const std::string& entry) {
    if (!holds_its_file()) return name_changed(Operation::rename);
    if (::renameat(folder_, name_.c_str(), folder_, entry.c_str()) != 0) return failed(Operation::rename, errno);
    release();
    return {};
}

Step<> TemporaryName::rename_to_free(const std::string& entry) {
    if (!holds_its_file()) return name_changed(Operation::rename);
    if (rename_to_free_name(folder_, name_.c_str(), entry.c_str()) != 0)
        return errno == EEXIST ? name_changed(Operation::rename) : failed(Operation::rename, errno);
    release();
    return {};
}

Step<> TemporaryName::exchange_with(const std::string& entry, const struct stat& file) {
    if (!holds_file(folder_, entry, file)) return name_changed(Operation::exchange);
    if (::renameat2(folder_, name_.c_str(), folder_, entry.c_str(), RENAME_EXCHANGE) != 0)
        return failed(Operation::exchange, errno);
    file_ = file;
    return {};
}

std::expected<void, int> TemporaryName::remove() {
    const bool removing = holds_its_file();
    const std::string name = release();
    if (removing && ::unlinkat(folder_, name.c_str(), 0) != 0 && errno != ENOENT) return std::unexpected(errno);
    return {};
}

Step<StagedFile> StagedFile::create(const Folder& folder, std::string_view beside, mode_t mode) {
    if (unnamed_files_usable()) {
        FileDescriptor file(::openat(folder.fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (file.valid()) return made(folder, beside, std::move(file), std::nullopt);
        if (!cannot_here(errno)) return failed(Operation::create, errno);
    }
    FileDescriptor file;
    auto name = fresh_name(beside, Operation::create, [&](const std::string& candidate) {
        file = FileDescriptor(::openat(folder.fd(), candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        return file.valid() ? 0 : -1;
    });
    if (!name) return std::unexpected(name.error());
    return made(folder, beside, std::move(file), *std::move(name));
}

Step<StagedFile> StagedFile::made(const Folder& folder, std::string_view beside, FileDescriptor file,
                                  std::optional<std::string> name) {
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        const int error = errno;
        file = FileDescriptor();
        // Made with O_EXCL: the name is this process's, whatever it holds.
        if (name) ::unlinkat(folder.fd(), name->c_str(), 0);
        return failed(Operation::look, error);
    }
    StagedFile staged(folder, beside, std::move(file), status);
    if (name) staged.temporary_.emplace(folder.fd(), *std::move(name), status);
    return staged;
}

std::expected<void, int> StagedFile::discard() {
    file_ = FileDescriptor();
    if (!temporary_) return {};
    auto removed = temporary_->remove();
    temporary_.reset();
    return removed;
}

Step<> StagedFile::close() {
    if (!file_.valid()) return {};
    if (::fstat(file_.get(), &written_) != 0) return failed(Operation::look, errno);
    if (temporary_) temporary_->filled(written_);
    if (file_.close() != 0) return failed(Operation::write, errno);
    return {};
}

Step<struct stat> StagedFile::take_free_name(const std::string& name) {
    if (!temporary_) {
        if (::linkat(AT_FDCWD, proc_link(fd()).c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return status_;
        if (errno == EEXIST) return name_changed(Operation::link);
        if (cannot_here(errno)) return unnamed_files_refused(Operation::link);
        return failed(Operation::link, errno);
    }
    if (auto closed = close(); !closed) return std::unexpected(closed.error());
    // What is under the temporary name is placed, so it must still be this file.
    if (!temporary_->holds_its_file()) return name_changed(Operation::rename);
    const char* from = temporary_->name().c_str();
    if (::renameat2(folder_, from, folder_, name.c_str(), RENAME_NOREPLACE) == 0) {
        temporary_->release();
        return written_;
    }
    if (errno == EEXIST) return name_changed(Operation::rename);
    if (!cannot_here(errno)) return failed(Operation::rename, errno);
    // A hard link refuses an existing name as the flag does; the temporary
    // name then goes.
    if (::linkat(folder_, from, folder_, name.c_str(), 0) == 0) {
        // The name was free, so it holds what this process wrote, unless
        // someone renamed a file of theirs over it in that moment: theirs
        // stays, and the write starts again.
        struct stat placed {};
        if (::fstatat(folder_, name.c_str(), &placed, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            return error == ENOENT ? name_changed(Operation::look) : failed(Operation::look, error);
        }
        if (!same_file(placed, written_) && !shows_written(placed, written_)) return name_changed(Operation::link);
        // The temporary name, a second name of the placed file now, goes
        // with the staged file's discard.
        return placed;
    }
    if (errno == EEXIST) return name_changed(Operation::link);
    if (!cannot_here(errno)) return failed(Operation::link, errno);
    if (auto renamed = temporary_->rename_to_free(name); !renamed) return std::unexpected(renamed.error());
    return written_;
}

Step<std::string> StagedFile::exchange_with(const std::string& name) {
    if (auto named = take_temporary_name(); !named) return std::unexpected(named.error());
    if (auto closed = close(); !closed) return std::unexpected(closed.error());
    if (::renameat2(folder_, temporary_->name().c_str(), folder_, name.c_str(), RENAME_EXCHANGE) != 0)
        return errno == ENOENT ? name_changed(Operation::exchange) : failed(Operation::exchange, errno);
    // The temporary name now holds the file that was in the entry.
    std::string displaced = temporary_->release();
    temporary_.reset();
    return displaced;
}

Step<> StagedFile::rename_over(const std::string& name) {
    if (auto named = take_temporary_name(); !named) return named;
    if (auto closed = close(); !closed) return closed;
    return temporary_->rename_over(name);
}

Step<> StagedFile::take_temporary_name() {
    if (temporary_) return {};
    auto name = fresh_name(beside_, Operation::link, [&](const std::string& candidate) {
        return ::linkat(AT_FDCWD, proc_link(fd()).c_str(), folder_, candidate.c_str(), AT_SYMLINK_FOLLOW);
    });
    if (!name && cannot_here(name.error().error_number)) return unnamed_files_refused(Operation::link);
    if (!name) return std::unexpected(name.error());
    temporary_.emplace(folder_, *std::move(name), status_);
    return {};
}

}  // namespace vevizovuvazavad::system

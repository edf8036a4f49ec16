#include "system/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "system/path_resolution.hpp"

namespace vevizovuvazavad::system {
namespace {

// How long a waiter sleeps between tries at most: short beside any wait, long
// enough that a queue of waiters costs the machine nothing.
constexpr std::chrono::milliseconds longest_pause{50};
using Clock = std::chrono::steady_clock;

// Sleeps before the next try, each pause twice the last up to longest_pause;
// false, without sleeping, once the deadline has passed.
bool pause_before_next_try(Clock::time_point deadline, std::chrono::milliseconds& pause) {
    const auto now = Clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(2 * pause, longest_pause);
    return true;
}

// The directory whose lock guards a write to `path`: the one the path
// resolves to, where the writer names its files. While names change under
// it (other writers renaming their new store into place) it is resolved
// again until the deadline, never skipped: a write that went ahead unlocked
// could lose another's change. None where nothing can be opened there (the
// write then reports why), or for a link of /proc, which is written through.
std::expected<std::optional<Folder>, int> folder_of_write(const std::string& path, Clock::time_point deadline) {
    for (std::chrono::milliseconds pause{1};;) {
        auto resolved = resolve_path(path);
        if (!resolved && resolved.error().then == NotDone::Then::retry) {
            if (!pause_before_next_try(deadline, pause)) return std::unexpected(EWOULDBLOCK);
            continue;
        }
        if (!resolved || resolved->kernel_link) return std::nullopt;
        auto folder = Folder::open(std::move(resolved->folder));
        if (!folder) return std::nullopt;
        return *std::move(folder);
    }
}

}  // namespace

std::expected<FolderLock, int> FolderLock::acquire(const std::string& path, std::chrono::milliseconds wait) {
    // Tried without blocking, against the clock, so that no signal mask or
    // timer of the caller can stretch the wait.
    const auto deadline = Clock::now() + wait;
    auto folder = folder_of_write(path, deadline);
    if (!folder) return std::unexpected(folder.error());
    if (!*folder) return FolderLock(std::nullopt);
    // A directory opened only for naming files cannot be locked, and writes
    // in it unlocked could lose each other's changes.
    if (!(*folder)->readable()) return std::unexpected(EACCES);
    for (std::chrono::milliseconds pause{1};;) {
        if (::flock((*folder)->fd(), LOCK_EX | LOCK_NB) == 0) return FolderLock(std::move(*folder));
        if (errno != EWOULDBLOCK && errno != EINTR) return std::unexpected(errno);
        if (!pause_before_next_try(deadline, pause)) return std::unexpected(EWOULDBLOCK);
    }
}

}  // namespace vevizovuvazavad::system

/*
 * Checks whether a test folder's file system can do what a test needs: make FIFOs and hard links,
 * keep and change modes, change owners when running as root, and rename over or remove a file that
 * is open. Each why_ function returns no value when the folder can, and otherwise a reason
 * carrying the system's error text, for a test to skip with. Every probe works under a ProbeName,
 * which keeps names from clashing between processes and removes the probe's file when the function
 * returns, whichever way it returns.
 */
#include "file_system_probes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <expected>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "run_tool.hpp"
#include "unprivileged.hpp"

namespace vevizovuvazavad::testing {
namespace {

// A name in the folder for one probe of this process, removed with whatever
// the probe left under it.
class ProbeName {
public:
    // For example, what "fifo" in process 1234 gives ".fifo-probe-1234" in `folder`; the process
    // id keeps parallel test processes apart.
    ProbeName(const std::filesystem::path& folder, std::string_view what)
        : path_(folder / fmt::format(".{}-probe-{}", what, ::getpid())) {}
    // Removal errors are ignored, so a name the probe never made is no problem.
    ~ProbeName() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    ProbeName(const ProbeName&) = delete;
    ProbeName& operator=(const ProbeName&) = delete;
    const char* c_str() const { return path_.c_str(); }

private:
    std::filesystem::path path_;
};

// Must be called straight after the failing call, before anything else can change errno.
std::string system_text() { return std::strerror(errno); }

bool make_file(const ProbeName& name) {
    // O_EXCL makes the call fail on a name that is already there rather than reuse it.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

std::optional<std::string> why_no_fifos(const std::filesystem::path& folder) {
    const ProbeName fifo(folder, "fifo");
    if (::mkfifo(fifo.c_str(), 0600) != 0) return "the file system makes no FIFOs: " + system_text();
    return std::nullopt;
}

std::optional<std::string> why_no_hard_links(const std::filesystem::path& folder) {
    const ProbeName file(folder, "link");
    const ProbeName second(folder, "second-link");
    if (!make_file(file)) return "no file can be made to link to: " + system_text();
    if (::link(file.c_str(), second.c_str()) != 0) return "the file system makes no hard links: " + system_text();
    return std::nullopt;
}

namespace {

// The mode a file made 0600 in `folder` shows, or why none can be made.
std::expected<mode_t, std::string> mode_shown(const std::filesystem::path& folder) {
    const ProbeName file(folder, "mode");
    struct stat status {};
    if (!make_file(file) || ::stat(file.c_str(), &status) != 0)
        return std::unexpected("no file can be made here: " + system_text());
    // Keeps the permission, set-id and sticky bits and drops the file-type bits, so a file kept as
    // made gives 0600.
    return status.st_mode & 07777;
}

}  // namespace

std::optional<std::string> why_modes_do_not_show(const std::filesystem::path& folder) {
    const auto mode = mode_shown(folder);
    if (!mode) return mode.error();
    if (*mode != 0600) return fmt::format("the file system keeps no modes: a file made 0600 shows {:04o}", *mode);
    return std::nullopt;
}

std::optional<std::string> why_steps_are_not_a_local_disks(const std::filesystem::path& folder) {
    if (!makes_unnamed_files(folder)) return "the file system makes no files without a name";
    if (!swaps_names(folder)) return "the file system swaps no names";
    return std::nullopt;
}

std::optional<std::string> why_no_seeds(const std::filesystem::path& folder) {
    const auto mode = mode_shown(folder);
    if (!mode) return mode.error();
    // Only the group and other bits count: a seed needs a file no one else can read, so 0700 would
    // pass and 0640 would not.
    if ((*mode & 077) != 0) return fmt::format("no seed can be written here: a file made 0600 shows {:04o}", *mode);
    return std::nullopt;
}

std::optional<std::string> why_permissions_cannot_be_set(const std::filesystem::path& folder) {
    if (auto why = why_modes_do_not_show(folder)) return why;
    const ProbeName file(folder, "permissions");
    struct stat status {};
    if (!make_file(file)) return "no file can be made here: " + system_text();
    if (::chmod(file.c_str(), 0640) != 0) return "the file system changes no modes: chmod fails: " + system_text();
    // The mode is read back, because a chmod that reports success may still leave the mode as it
    // was.
    if (::stat(file.c_str(), &status) != 0 || (status.st_mode & 07777) != 0640)
        return "the file system changes no modes: chmod succeeds without effect";
    // Owners are only tried as root, since no other user can give a file away.
    if (::geteuid() != 0) return std::nullopt;
    if (::lchown(file.c_str(), nobody_uid, nobody_gid) != 0)
        return "the file system changes no owners: chown fails: " + system_text();
    if (::stat(file.c_str(), &status) != 0 || status.st_uid != nobody_uid)
        return "the file system changes no owners: chown succeeds without effect";
    return std::nullopt;
}

std::optional<std::string> why_open_files_keep_their_names(const std::filesystem::path& folder) {
    const ProbeName file(folder, "open");
    const ProbeName other(folder, "open-other");
    if (!make_file(file) || !make_file(other)) return "no file can be made here: " + system_text();
    std::optional<std::string> why;
    // Opened before the rename, so the rename replaces a name whose file is open.
    const int replaced = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (::rename(other.c_str(), file.c_str()) != 0) why = "the file system renames over no open file: " + system_text();
    // Opens the file that took the name, so the unlink removes a name whose file is open; the
    // unlink is skipped once the rename has failed, keeping the first reason.
    const int removed = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (!why && ::unlink(file.c_str()) != 0) why = "the file system removes no open file: " + system_text();
    // Each descriptor is closed whichever step failed; an open that failed leaves -1, and nothing
    // is closed for it.
    if (replaced >= 0) ::close(replaced);
    if (removed >= 0) ::close(removed);
    return why;
}

}  // namespace vevizovuvazavad::testing

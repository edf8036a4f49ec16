#include "system/path_resolution.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>
#include <vector>

#include "system/file_identity.hpp"
#include "system/sticky_protection.hpp"

namespace vevizovuvazavad::system {
namespace {

// As many links as the kernel follows in one path before it gives up.
constexpr int max_links = 40;

// The components still to walk, the next one last. A component that ended
// in '/' must be a directory: as the last one, a write to it is refused.
struct Component {
    std::string name;
    bool trailing_slash;
};
using Remaining = std::vector<Component>;

void push_components(Remaining& remaining, std::string_view path) {
    std::vector<Component> in_order;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) in_order.push_back({std::string(path.substr(start, end - start)), end < path.size()});
        start = end + 1;
    }
    remaining.insert(remaining.end(), in_order.rbegin(), in_order.rend());
}

// A file system that knows its files by name (FUSE) reports ESTALE for a
// name that changed between its lookup and its use: the write starts again.
std::unexpected<NotDone> refused(Operation operation, int error_number) {
    return error_number == ESTALE ? name_changed(operation) : failed(operation, error_number);
}

Step<FileDescriptor> open_path(int at, const char* name, int flags) {
    FileDescriptor opened(::openat(at, name, O_PATH | O_CLOEXEC | flags));
    if (!opened.valid()) return refused(Operation::open, errno);
    return opened;
}

// The text of the link open at `link`, of status `status`.
Step<std::string> link_text(int link, const struct stat& status) {
    std::string text(static_cast<std::size_t>(status.st_size) + 1, '\0');
    for (;;) {
        const ssize_t length = ::readlinkat(link, "", text.data(), text.size());
        // A file system that reads a link by its name (FUSE) finds something
        // else there once the name changed: the write starts again.
        if (length < 0 && (errno == ENOENT || errno == EINVAL)) return name_changed(Operation::look);
        if (length < 0) return refused(Operation::look, errno);
        if (static_cast<std::size_t>(length) < text.size()) {
            text.resize(static_cast<std::size_t>(length));
            return text;
        }
        if (text.size() > PATH_MAX) return failed(Operation::look, ENAMETOOLONG);
        text.resize(2 * text.size());
    }
}

bool on_proc(int folder) {
    struct statfs fs {};
    return ::fstatfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

}  // namespace

bool FollowedLinks::unchanged() const {
    return std::ranges::all_of(links_, [](const FollowedLink& link) {
        struct stat now {};
        return ::fstatat(link.folder.get(), link.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
               now.st_dev == link.status.st_dev && now.st_ino == link.status.st_ino &&
               now.st_ctim.tv_sec == link.status.st_ctim.tv_sec && now.st_ctim.tv_nsec == link.status.st_ctim.tv_nsec;
    });
}

Step<ResolvedName> resolve_path(const std::string& path) {
    if (path.empty()) return failed(Operation::open, ENOENT);
    if (path.size() >= PATH_MAX) return failed(Operation::open, ENAMETOOLONG);
    auto folder = open_path(AT_FDCWD, path.starts_with('/') ? "/" : ".", O_DIRECTORY);
    if (!folder) return std::unexpected(folder.error());
    Remaining remaining;
    push_components(remaining, path);
    // A path of slashes alone, or one that ends in "." or "..", names a directory.
    if (remaining.empty()) return failed(Operation::open, EISDIR);
    FollowedLinks followed;
    int links = 0;
    while (!remaining.empty()) {
        const Component component = std::move(remaining.back());
        remaining.pop_back();
        const bool last = remaining.empty();
        // The kernel refuses a write whose last component ends in '/' before
        // it looks at what is there, a link as much as anything else.
        if (last && (component.trailing_slash || component.name == "." || component.name == ".."))
            return failed(Operation::open, EISDIR);
        auto opened = open_path(folder->get(), component.name.c_str(), O_NOFOLLOW);
        if (!opened && last && opened.error().error_number == ENOENT)
            return ResolvedName{*std::move(folder), component.name, false, std::move(followed)};
        if (!opened) return std::unexpected(opened.error());
        auto status = status_of(opened->get());
        if (!status) return std::unexpected(status.error());
        if (S_ISDIR(status->st_mode)) {
            if (last) return failed(Operation::open, EISDIR);
            folder = std::move(opened);
            continue;
        }
        if (!S_ISLNK(status->st_mode)) {
            if (!last) return failed(Operation::open, ENOTDIR);
            return ResolvedName{*std::move(folder), component.name, false, std::move(followed)};
        }
        if (++links > max_links) return failed(Operation::open, ELOOP);
        auto folder_status = status_of(folder->get());
        if (!folder_status) return std::unexpected(folder_status.error());
        // The kernel guards the last component's links only, not the
        // directories on the way.
        if (last && !may_follow_link(*folder_status, *status)) return failed(Operation::open, EACCES);
        if (on_proc(folder->get())) {
            // A link of /proc may lead to an open file, not to a path: the
            // kernel follows it, and what it reaches is the answer.
            if (last) return ResolvedName{*std::move(folder), component.name, true, std::move(followed)};
            auto reached = open_path(folder->get(), component.name.c_str(), O_DIRECTORY);
            if (!reached) return std::unexpected(reached.error());
            folder = std::move(reached);
            continue;
        }
        auto text = link_text(opened->get(), *status);
        if (!text) return std::unexpected(text.error());
        // An empty link leads nowhere.
        if (text->empty()) return failed(Operation::open, ENOENT);
        if (text->starts_with('/')) {
            auto root = open_path(AT_FDCWD, "/", O_DIRECTORY);
            if (!root) return std::unexpected(root.error());
            followed.add({*std::move(folder), component.name, *status});
            folder = std::move(root);
        } else {
            const int dup = ::fcntl(folder->get(), F_DUPFD_CLOEXEC, 0);
            if (dup < 0) return failed(Operation::open, errno);
            followed.add({FileDescriptor(dup), component.name, *status});
        }
        push_components(remaining, *text);
        if (remaining.empty()) {
            // A link to "/" names a directory.
            return failed(Operation::open, EISDIR);
        }
    }
    // Only "." and ".." were left, and were walked as directories.
    return failed(Operation::open, EISDIR);
}

}  // namespace vevizovuvazavad::system

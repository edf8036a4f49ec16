#pragma once
// Where a path leads, answered once. The path is walked one component at a
// time, each directory opened relative to the one before and each symbolic
// link read through its own descriptor, so the answer is a directory this
// process holds and a name in it: whoever renames things afterwards cannot
// move the write elsewhere, and every later step works relative to that
// pair. Links are followed only where the kernel would follow them.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "system/file_descriptor.hpp"
#include "system/write_step.hpp"

namespace vevizovuvazavad::system {

// A symbolic link the resolution followed, as it was then.
struct FollowedLink {
    FileDescriptor folder;  // O_PATH
    std::string name;
    struct stat status;
};

// The links a resolution followed, checked again before a write is put in
// place: one that changed since (repointed, or no longer a link) sends the
// write back to resolve the path afresh, so that it lands where the path
// leads then, not where it led before.
class FollowedLinks {
public:
    void add(FollowedLink link) { links_.push_back(std::move(link)); }
    bool unchanged() const;

private:
    std::vector<FollowedLink> links_;
};

struct ResolvedName {
    // The directory, opened only to name files in (O_PATH).
    FileDescriptor folder;
    std::string name;
    // The name is a link of /proc, such as /proc/self/fd/1, which leads to an
    // open file rather than to a path: only the kernel can follow it, and
    // whatever it reaches has no entry of its own to replace.
    bool kernel_link = false;
    FollowedLinks links;
};

// The directory and name a plain `> path` write reaches once every link is
// followed; the name need not exist. Fails as that write's open would: ELOOP
// after 40 links, EACCES for a link the kernel protects, EISDIR for a
// directory or a path whose last component ends in '/', ENOENT or ENOTDIR
// for a missing or non-directory component on the way.
Step<ResolvedName> resolve_path(const std::string& path);

}  // namespace vevizovuvazavad::system

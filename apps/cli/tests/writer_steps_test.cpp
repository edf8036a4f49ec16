// How a record write meets a file system that refuses a step, fails one, or
// sees a name change under it: a step it can do without is done another
// way, any other failure fails the write and changes nothing (but the
// directory's flush, once the record is in place), and a name that changed
// sends the write back to where the path leads now. What anyone else put
// in a name stays theirs.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "file_system_probes.hpp"
#include "run_tool.hpp"

namespace {

using vevizovuvazavad::testing::meddled;
using vevizovuvazavad::testing::ToolFolder;
namespace fs = std::filesystem;

// Files without a name, rename flags and hard links, each refused as FUSE
// and SMB mounts refuse them.
const std::string no_unnamed = "tmpfile *: fail EOPNOTSUPP | ";
const std::string no_flags = no_unnamed + "renameat2 *: fail EINVAL | ";
const std::string no_links = no_flags + "linkat *: fail EPERM | ";

const std::string earlier = "an earlier record";
const std::string theirs = "a neighbour's file";

// src.json, a policy; p.json, the earlier record (when `record_there`);
// n.json, a neighbour's file; lnk, a link to p.json.
void lay_out(const ToolFolder& folder, bool record_there) {
    const auto made = folder.run(
        {"retention", "new", "--name", "Mail", "--class", "compliance", "--min-days", "30", "--out", "src.json"});
    EXPECT_EQ(made.status, 0) << made.err;
    if (record_there) folder.write("p.json", earlier);
    folder.write("n.json", theirs);
    fs::create_symlink("p.json", folder / "lnk");
}

// Every entry but src.json as "name: what it holds": a link's target, the
// new record ("record") or the text there; a temporary is "temporary".
std::vector<std::string> listing(const ToolFolder& folder) {
    std::vector<std::string> shown;
    for (const auto& name : folder.entries()) {
        if (name == "src.json") continue;
        const bool temporary = vevizovuvazavad::testing::is_temporary_name(name);
        std::string held;
        if (fs::is_symlink(folder / name)) {
            held = "-> " + fs::read_symlink(folder / name).string();
        } else {
            held = folder.read(name);
            if (held.starts_with('{')) held = "record";
        }
        shown.push_back(fmt::format("{}: {}", temporary ? "temporary" : name, held));
    }
    std::sort(shown.begin(), shown.end());
    return shown;
}

vevizovuvazavad::testing::RunResult extend(const ToolFolder& folder, const std::string& out, const std::string& rules) {
    auto options = meddled(rules);
    options.time_limit = std::chrono::seconds(20);
    return folder.run({"retention", "extend", "--policy", "src.json", "--min-days", "60", "--out", out}, options);
}

struct Case {
    const char* label;
    bool record_there;
    std::string rules;
    std::string err;  // empty where the write succeeds
    std::vector<std::string> left;
};

void check(const Case& c, const std::string& out) {
    SCOPED_TRACE(c.label);
    const ToolFolder folder;
    lay_out(folder, c.record_there);
    const auto run = extend(folder, out, c.rules);
    EXPECT_EQ(run.status, c.err.empty() ? 0 : 1) << run.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(listing(folder), c.left);
}

const std::vector<std::string> written = {"lnk: -> p.json", "n.json: " + theirs, "p.json: record"};
const std::vector<std::string> unchanged = {"lnk: -> p.json", "n.json: " + theirs, "p.json: " + earlier};

// A step the write can do without, refused as some file system refuses it,
// or a temporary name someone else took: the write takes its next way.
TEST(WriterSteps, AStepTheFileSystemCannotDoIsDoneAnotherWay) {
    const std::vector<Case> cases = {
        {"unnamed files on a kernel older than they are", true, "tmpfile *: fail EISDIR", "", written},
        {"a name for an unnamed file, where the file has as many as allowed", false, "linkat *: fail EMLINK", "",
         written},
        {"a temporary's name already taken", true, no_unnamed + "create 1: fail EEXIST", "", written},
        {"an access control list that grew while it was read", true, "xattr 1: fail ERANGE", "", written},
    };
    for (const auto& c : cases) check(c, "lnk");
}

// A failure of a step the write needs, or one of a step it could do without
// but that failed for another reason (no space, an I/O error): the write
// fails with it and changes nothing. A directory flush that fails once the
// record is in place fails the write with the record kept; one the file
// system cannot make (EINVAL) is no failure.
TEST(WriterSteps, AFailureOfTheFileSystemFailsTheWrite) {
    if (const auto why = vevizovuvazavad::testing::why_steps_are_not_a_local_disks(ToolFolder().path()))
        GTEST_SKIP() << *why;
    const std::string no_space = "error: lnk: No space left on device (os error 28)\n";
    const std::string io_error = "error: lnk: Input/output error (os error 5)\n";
    const std::vector<Case> cases = {
        {"no space for an unnamed file", true, "tmpfile 1: fail ENOSPC", no_space, unchanged},
        {"no space for a name", true, "linkat 1: fail ENOSPC", no_space, unchanged},
        {"the directory opened again to be flushed", true, "open 2: fail EIO", io_error, unchanged},
        {"a quota that forbids giving the record its owner", true, "fchown 1: fail EDQUOT",
         "error: lnk: Disk quota exceeded (os error 122)\n", unchanged},
        {"a read-only file system at the mode", true, "fchmod 1: fail EROFS",
         "error: lnk: Read-only file system (os error 30)\n", unchanged},
        {"the new content's flush", true, "fsync 1: fail EIO", io_error, unchanged},
        {"no space for the swap", true, "renameat2 1: fail ENOSPC", no_space, unchanged},
        {"the directory's flush", true, "fsync 2: fail EIO", io_error, written},
        {"a directory that cannot be flushed", true, "fsync 2: fail EINVAL", "", written},
    };
    for (const auto& c : cases) check(c, "lnk");
}

// A file system that knows files by name says so when a name changed under
// it (ESTALE, or ENOENT and EINVAL for a link read by its name), and a name
// can change at any step: the write starts again, lands where the path leads
// then, and leaves whatever someone else put under a name it made.
TEST(WriterSteps, ANameThatChangedSendsTheWriteBackToItsStart) {
    if (const auto why = vevizovuvazavad::testing::why_steps_are_not_a_local_disks(ToolFolder().path()))
        GTEST_SKIP() << *why;
    const std::vector<std::string> swapped = {"lnk: -> p.json", "n.json: record", "p.json: record",
                                              "temporary: " + theirs};
    const std::vector<Case> cases = {
        {"a step of the walk", true, "walk 2: fail ESTALE", "", written},
        {"the link read by its name, gone", true, "linktarget 1: fail ENOENT", "", written},
        {"the link read by its name, no longer a link", true, "linktarget 1: fail EINVAL", "", written},
        {"the record gone as it is swapped", true, "renameat2 1: unlink p.json", "", written},
        {"the new name gone once linked", false, no_flags + "after linkat 1: unlink p.json", "", written},
        {"a file renamed over the new name once linked",
         false,
         no_flags + "after linkat 1: rename n.json p.json",
         "",
         {"lnk: -> p.json", "p.json: record"}},
        {"the temporary swapped before it takes the new name", false,
         no_unnamed + "after fsync 1: exchange .p.json.*.tmp n.json", "", swapped},
        {"the same, without hard links", false, no_links + "linkat 1: exchange .p.json.*.tmp n.json", "", swapped},
        {"the temporary swapped before it is renamed over the record", true,
         no_flags + "after fsync 1: exchange .p.json.*.tmp n.json", "", swapped},
    };
    for (const auto& c : cases) check(c, "lnk");
}

// A name that keeps changing: eight tries, then EAGAIN, the record as it was.
TEST(WriterSteps, ANameThatKeepsChangingIsTriedEightTimes) {
    if (const auto why = vevizovuvazavad::testing::why_steps_are_not_a_local_disks(ToolFolder().path()))
        GTEST_SKIP() << *why;
    const ToolFolder folder;
    lay_out(folder, true);
    const auto log = (folder / "tries").string();
    const auto run = extend(folder, "p.json",
                            fmt::format("fsync *: note {}; rename p.json p.swap; rename n.json p.json; "
                                        "rename p.swap n.json",
                                        log));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "error: p.json: Resource temporarily unavailable (os error 11)\n");
    std::vector<std::string> tries;
    std::istringstream lines(folder.read("tries"));
    for (std::string line; std::getline(lines, line);) tries.push_back(line);
    EXPECT_EQ(tries, std::vector<std::string>(8, "fsync file"));
}

}  // namespace

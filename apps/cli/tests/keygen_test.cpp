/*
 * Runs the tool's keygen command in scratch folders and checks the seed file it leaves: 64
 * lowercase hex characters at mode 0600, whatever the umask, with the public fingerprint reported
 * in text or JSON. Each test first asks a probe whether the folder's file system can show or set
 * modes and skips if it cannot. Failure cases use RunOptions (a file size limit, or meddled rules
 * that change how fchmod and write behave) and then check that only the system's text is printed
 * and that existing files are left as they were. Expected fingerprints come from reading the
 * written seed back with read_seed_file.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <tuple>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "file_system_probes.hpp"
#include "files/seed_file.hpp"
#include "run_tool.hpp"
#include "unprivileged.hpp"

namespace {

using vevizovuvazavad::testing::meddled;
using vevizovuvazavad::testing::RunOptions;
using vevizovuvazavad::testing::ToolFolder;

// Derives the expected fingerprint from the seed on disk, not from the tool's own output, so the
// printed text and the file must agree.
std::string fingerprint_of(const ToolFolder& folder, std::string_view name) {
    auto key = vevizovuvazavad::files::read_seed_file(folder / name);
    EXPECT_TRUE(key) << key.error();
    return key->verifying_key().fingerprint().to_hex();
}

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits, so a regular file created 0600 compares equal to 0600u.
mode_t mode_of(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

// Sets only the file size limit for the run, leaving every other RunOption at its default.
RunOptions file_size_limit(std::uint64_t bytes) {
    RunOptions options;
    options.file_size_limit = bytes;
    return options;
}

// An empty string also passes, because find_first_not_of then returns npos; callers check the
// length separately.
bool is_lower_hex(std::string_view text) {
    return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

TEST(Keygen, WritesAnOwnerOnlySeedAndPrintsItsFingerprint) {
    ToolFolder folder;
    if (const auto why = vevizovuvazavad::testing::why_modes_do_not_show(folder.path())) GTEST_SKIP() << *why;
    const auto run = folder.run({"keygen", "k.seed"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string seed = folder.read("k.seed");
    EXPECT_EQ(seed.size(), 64u);
    EXPECT_TRUE(is_lower_hex(seed)) << seed;
    // Checks the exact mode, so a file left more open (0644) or more closed (0400) fails.
    EXPECT_EQ(mode_of(folder / "k.seed"), 0600u);
    EXPECT_EQ(run.out,
              fmt::format("seed written to k.seed (0600)\npublic fingerprint: {}\n", fingerprint_of(folder, "k.seed")));
    EXPECT_EQ(run.err, "");
    // Only the seed is in the folder, so no temporary file is left behind after the rename or
    // write.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"k.seed"});

    // A second run must give a different seed and fingerprint, which shows the seed is not fixed
    // or reused.
    const auto again = folder.run({"keygen", "other.seed"});
    ASSERT_EQ(again.status, 0);
    EXPECT_NE(folder.read("other.seed"), seed);
    EXPECT_NE(fingerprint_of(folder, "other.seed"), fingerprint_of(folder, "k.seed"));
}

TEST(Keygen, JsonPrintsOnlyTheFingerprint) {
    ToolFolder folder;
    if (const auto why = vevizovuvazavad::testing::why_modes_do_not_show(folder.path())) GTEST_SKIP() << *why;
    const auto run = folder.run({"--json", "keygen", "k.seed"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The doubled braces are fmt escapes for literal braces, so the expected output is one JSON
    // object holding only the fingerprint, followed by a newline.
    EXPECT_EQ(run.out, fmt::format("{{\"fingerprint\":\"{}\"}}\n", fingerprint_of(folder, "k.seed")));
    EXPECT_EQ(folder.read("k.seed").size(), 64u);
    EXPECT_EQ(mode_of(folder / "k.seed"), 0600u);
}

// The secret never enters the old, readable file: that inode keeps its old
// content and mode, and a new 0600 file takes the name.
TEST(Keygen, ReplacesAnExistingReadableFileByAnOwnerOnlyOne) {
    ToolFolder folder;
    if (const auto why = vevizovuvazavad::testing::why_permissions_cannot_be_set(folder.path())) GTEST_SKIP() << *why;
    // The test inspects the old inode through an open descriptor after its name has moved on, so
    // it needs a file system that behaves that way.
    if (const auto why = vevizovuvazavad::testing::why_open_files_keep_their_names(folder.path())) GTEST_SKIP() << *why;
    folder.write("k.seed", "old content");
    ASSERT_EQ(::chmod((folder / "k.seed").c_str(), 0644), 0);
    // Holding the old file open keeps its inode reachable after keygen gives the name to a new
    // file.
    const int old_file = ::open((folder / "k.seed").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old_file, 0);

    const auto run = folder.run({"keygen", "k.seed"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(mode_of(folder / "k.seed"), 0600u);
    EXPECT_EQ(folder.read("k.seed").size(), 64u);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"k.seed"});

    char buffer[64];
    // pread from offset 0 of the old inode returns the 11 bytes of "old content", which shows no
    // part of the seed went into it.
    EXPECT_EQ(::pread(old_file, buffer, sizeof buffer, 0), 11);
    EXPECT_EQ(std::string_view(buffer, 11), "old content");
    struct stat old_status {};
    ASSERT_EQ(::fstat(old_file, &old_status), 0);
    EXPECT_EQ(old_status.st_mode & 07777, 0644u);
    // A link count of 0 means the old inode no longer has any name; the name k.seed now points to
    // a different inode.
    EXPECT_EQ(old_status.st_nlink, 0u);
    ::close(old_file);
}

// Errors are the system's text alone, without the path, and leave nothing.
TEST(Keygen, FailuresShowTheSystemTextOnly) {
    ToolFolder folder;
    if (const auto why = vevizovuvazavad::testing::why_permissions_cannot_be_set(folder.path())) GTEST_SKIP() << *why;
    std::filesystem::create_directory(folder / "dir");
    folder.write("old.seed", "old content");
    struct Case {
        std::string out;
        RunOptions options;
        std::string message;
    };
    // Covers a missing parent folder, a directory as the target, a size limit of 0 on an existing
    // file, and a limit of 32 bytes, which cuts a 64-byte seed in half; none of the expected
    // messages contains the path.
    const std::vector<Case> cases = {
        {"missing/k.seed", {}, "No such file or directory (os error 2)"},
        {"dir", {}, "Is a directory (os error 21)"},
        {"old.seed", file_size_limit(0), "File too large (os error 27)"},
        {"half.seed", file_size_limit(32), "File too large (os error 27)"},
    };
    for (const auto& c : cases) {
        const auto run = folder.run({"keygen", c.out}, c.options);
        EXPECT_EQ(run.status, 1) << c.out;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "error: " + c.message + "\n");
    }
    // No half.seed or k.seed survives, even the half-written one, and old.seed keeps its content
    // although the zero limit made its replacement fail.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"dir", "old.seed"}));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "dir"));
    EXPECT_EQ(folder.read("old.seed"), "old content");
}

// A new seed is 0600 whatever the file-creation mask would make it: never
// readable by others, never unreadable by its owner.
TEST(Keygen, ANewSeedIsOwnerOnlyWhateverTheMask) {
    // If the file were created 0600 with no later chmod, mask 0277 would give 0400, mask 0777
    // would give 0000 and mask 0 would give 0600. The expected 0600 in all three cases shows that
    // keygen sets the mode explicitly.
    for (const mode_t mask : std::initializer_list<mode_t>{0277, 0777, 0}) {
        SCOPED_TRACE(fmt::format("umask {:04o}", mask));
        ToolFolder folder;
        if (const auto why = vevizovuvazavad::testing::why_permissions_cannot_be_set(folder.path()))
            GTEST_SKIP() << *why;
        // umask is process-wide, so it is restored straight after the run and before any ASSERT
        // can return early and leave it changed for later tests.
        const mode_t old_mask = ::umask(mask);
        const auto run = folder.run({"keygen", "k.seed"});
        ::umask(old_mask);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(mode_of(folder / "k.seed"), 0600u);
        EXPECT_EQ(fingerprint_of(folder, "k.seed").size(), 64u);
    }
}

// Where the file system leaves a seed readable by others whatever its mode
// is set to (chmod does nothing, the mode is fixed), the seed is refused
// before any of it is written, and a file it would replace stays as it was.
TEST(Keygen, ASeedThatCannotBeOwnerOnlyIsNotWritten) {
    ToolFolder folder;
    if (const auto why = vevizovuvazavad::testing::why_permissions_cannot_be_set(folder.path())) GTEST_SKIP() << *why;
    folder.write("old.seed", "old content");
    const auto writes = (folder / "writes").string();
    for (const char* out : {"k.seed", "old.seed"}) {
        const auto run =
            folder.run({"keygen", out}, meddled(fmt::format("fchmod *: chmod 644; skip | write *: note {}", writes)));
        EXPECT_EQ(run.status, 1) << out;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  fmt::format("error: {}: the file system cannot make the seed readable by its owner alone\n", out));
    }
    // Neither k.seed nor the writes note appears, so the refusal came before any write, for both
    // the new name and the existing one.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"old.seed"});
    EXPECT_EQ(folder.read("old.seed"), "old content");
}

// A file system whose files are all owner-only but not 0600 (vfat's 0700)
// takes the seed even though chmod fails there, and keygen says the mode
// the seed has.
TEST(Keygen, ASeedOwnerOnlyWhateverChmodSaysIsWrittenWithItsMode) {
    ToolFolder folder;
    if (const auto why = vevizovuvazavad::testing::why_permissions_cannot_be_set(folder.path())) GTEST_SKIP() << *why;
    // The fchmod rule first makes the mode 0700 and then fails with ENOSYS; keygen reports the
    // mode the file actually has, not the one it asked for.
    const auto run = folder.run({"keygen", "k.seed"}, meddled("fchmod *: chmod 700; fail ENOSYS"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(mode_of(folder / "k.seed"), 0700u);
    EXPECT_EQ(run.out,
              fmt::format("seed written to k.seed (0700)\npublic fingerprint: {}\n", fingerprint_of(folder, "k.seed")));
}

// A seed gains nothing from its folder's default access control list, which
// names a neighbour: it has no list of its own.
TEST(Keygen, ASeedKeepsNoAccessControlListFromItsFolder) {
    ToolFolder folder;
    if (const auto why = vevizovuvazavad::testing::why_permissions_cannot_be_set(folder.path())) GTEST_SKIP() << *why;
    std::filesystem::create_directory(folder / "acl");
    // A header, then the owner, a named user (nobody, rw-), the group, the mask and others.
    std::string acl;
    // Appends the in-memory bytes of each value, so every header field and entry is written at its
    // exact integer width.
    const auto add = [&acl](auto value) { acl.append(reinterpret_cast<const char*>(&value), sizeof value); };
    add(std::uint32_t{2});
    // Each entry is written as a 16-bit tag, a 16-bit permission set and a 32-bit id, 8 bytes per
    // entry after the 4-byte header.
    for (const auto& [tag, permissions, id] : {std::tuple{0x01, 6, 0xffffffffu},
                                               {0x02, 6, static_cast<unsigned>(vevizovuvazavad::testing::nobody_uid)},
                                               {0x04, 4, 0xffffffffu},
                                               {0x10, 6, 0xffffffffu},
                                               {0x20, 4, 0xffffffffu}}) {
        add(static_cast<std::uint16_t>(tag));
        add(static_cast<std::uint16_t>(permissions));
        add(static_cast<std::uint32_t>(id));
    }
    // A file system without POSIX access control lists rejects the attribute, and the test skips
    // instead of failing.
    if (::setxattr((folder / "acl").c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "no access control lists here: " << std::strerror(errno);
    const auto run = folder.run({"keygen", "acl/k.seed"});
    ASSERT_EQ(run.status, 0) << run.err;
    // getxattr with a null buffer and size 0 only asks for the length; -1 with ENODATA means the
    // seed has no access list, even though its folder has a default one.
    EXPECT_EQ(::getxattr((folder / "acl/k.seed").c_str(), "system.posix_acl_access", nullptr, 0), -1);
    EXPECT_EQ(errno, ENODATA);
    EXPECT_EQ(mode_of(folder / "acl/k.seed"), 0600u);
}

}  // namespace

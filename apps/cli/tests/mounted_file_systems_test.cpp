// Records and seeds on the mounts people keep archives on (sshfs, SMB,
// object storage, vfat, exfat), as the meddler makes a local folder behave
// like each: what the file system cannot do is done another way, a failure
// changes nothing and leaves nothing, and a seed is owner-only or refused.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <vuvadededoru_contracts/retention.hpp>

#include "file_system_probes.hpp"
#include "files/record_file.hpp"
#include "key_fixtures.hpp"
#include "run_tool.hpp"

namespace {

using vevizovuvazavad::testing::meddled;
using vevizovuvazavad::testing::RunOptions;
using vevizovuvazavad::testing::RunResult;
using vevizovuvazavad::testing::ToolFolder;
using Args = std::vector<std::string>;
namespace fs = std::filesystem;

// What every FUSE mount tried lacks: files without a name, and rename flags.
const std::string fuse = "tmpfile *: fail EOPNOTSUPP | renameat2 *: fail EINVAL | ";

struct Mount {
    const char* name;
    std::string rules;
    // The mode a seed is left with, or 0 where it is refused.
    mode_t seed_mode;
};

const std::vector<Mount> mounts = {
    // A hard link is another file there, of one link, as every file.
    {"sshfs", fuse + "linkat *: copy 1 | xattr *: fail EOPNOTSUPP", 0600},
    // Refuses to rename or remove an open file; chmod leaves 0644.
    {"SMB (smbnetfs)",
     fuse + "linkat *: fail EPERM | xattr *: fail EOPNOTSUPP | renameat *: busy | unlinkat *: busy | "
            "fchmod *: chmod 644; skip",
     0},
    // Hard links and extended attributes fail with EIO; chmod leaves 0644.
    {"object storage (rclone)", fuse + "linkat *: fail EIO | xattr *: fail EIO | fchmod *: chmod 644; skip", 0},
    // Every file is 0700 and root's: chmod and chown are not implemented.
    {"vfat (fusefat)",
     fuse +
         "linkat *: fail EPERM | xattr *: fail EOPNOTSUPP | fchmod *: chmod 700; fail ENOSYS | fchown *: fail ENOSYS",
     0700},
    // Every file is 0777, whatever chmod says.
    {"exfat (exfat-fuse)",
     fuse + "linkat *: fail EPERM | xattr *: fail EOPNOTSUPP | fchmod *: chmod 777; skip | fchown *: fail EPERM", 0},
    // Unnamed files that cannot be given a name.
    {"unnamed files without hard links", "linkat *: fail EPERM", 0600},
    {"bindfs --xattr-none", "xattr *: fail EOPNOTSUPP", 0600},
};

RunOptions on(const Mount& mount) { return meddled(mount.rules); }

std::vector<std::string> temporaries_in(const ToolFolder& folder) {
    std::vector<std::string> found;
    for (const auto& name : folder.entries())
        if (vevizovuvazavad::testing::is_temporary_name(name)) found.push_back(name);
    return found;
}

// The file's content, or none where there is no such file.
std::string content_of(const ToolFolder& folder, std::string_view name) {
    return folder.exists(name) ? folder.read(name) : "(none)";
}

Args seal_args(const std::string& out_package, const std::string& out_manifest) {
    return {"package",  "seal",    "--package", "pkg.json",      "--policy",  "p.json",         "--key-file",
            "key.seed", "--chunk", "a.bin",     "--out-package", out_package, "--out-manifest", out_manifest};
}

#define EXPECT_RAN(run)                                    \
    do {                                                   \
        const RunResult& ran_ = (run);                     \
        EXPECT_EQ(ran_.status, 0) << ran_.err << ran_.out; \
    } while (false)

// The whole workflow on each mount: records made and replaced, two seals
// over existing outputs and a verify, seals that fail over an existing and
// a new manifest, concurrent adds to one store, a seed; no temporary left.
TEST(MountedFileSystems, TheWorkflowHoldsOnEveryMount) {
    for (const auto& mount : mounts) {
        SCOPED_TRACE(mount.name);
        ToolFolder folder;
        if (const auto why = vevizovuvazavad::testing::why_permissions_cannot_be_set(folder.path()))
            GTEST_SKIP() << *why;
        const auto options = on(mount);
        folder.write("key.seed", fmt::format("07{}", std::string(62, '0')));
        folder.write("a.bin", "first chunk\n");
        EXPECT_RAN(folder.run(
            {"retention", "new", "--name", "mail", "--class", "compliance", "--min-days", "30", "--out", "p.json"},
            options));
        for (const char* days : {"40", "50"})
            EXPECT_RAN(folder.run({"retention", "extend", "--policy", "p.json", "--min-days", days, "--out", "p.json"},
                                  options));
        const auto policy =
            vevizovuvazavad::files::read_json<vuvadededoru_contracts::RetentionPolicy>(folder / "p.json");
        EXPECT_EQ(policy ? policy->minimum_retention_days : 0u, 50u);
        EXPECT_RAN(folder.run(
            {"target", "new", "--name", "vault", "--target-type", "local_filesystem", "--out", "t.json"}, options));
        EXPECT_RAN(folder.run({"package", "new", "--target", "t.json", "--policy", "p.json", "--source-product", "mail",
                               "--label", "l", "--created-by", "a", "--out", "pkg.json"},
                              options));
        const std::string pending = content_of(folder, "pkg.json");

        // A seal that fails changes neither file, and leaves no new manifest.
        const auto to_new = folder.run(seal_args("/dev/full", "new.json"), options);
        EXPECT_EQ(to_new.err, "error: /dev/full: No space left on device (os error 28)\n");
        EXPECT_FALSE(folder.exists("new.json"));
        EXPECT_RAN(folder.run(seal_args("s.json", "m.json"), options));
        EXPECT_RAN(folder.run(seal_args("s.json", "m.json"), options));
        const std::string manifest = content_of(folder, "m.json");
        const std::string sealed = content_of(folder, "s.json");
        const auto over_old = folder.run(seal_args("/dev/full", "m.json"), options);
        EXPECT_EQ(over_old.err, "error: /dev/full: No space left on device (os error 28)\n");
        EXPECT_EQ(content_of(folder, "m.json"), manifest);
        EXPECT_EQ(content_of(folder, "pkg.json"), pending);
        EXPECT_RAN(folder.run({"package", "verify", "--package", "s.json", "--manifest", "m.json", "--key-file",
                               "key.seed", "--chunk", "a.bin"},
                              options));
        EXPECT_EQ(content_of(folder, "s.json"), sealed);

        // Concurrent adds under two spellings take turns; none is lost.
        fs::create_directory(folder / "sub");
        std::vector<std::future<RunResult>> adds;
        for (int i = 0; i < 6; ++i) {
            adds.push_back(std::async(std::launch::async, [&folder, &options, i] {
                const auto key = vevizovuvazavad::testing::key_from_seed(static_cast<std::uint8_t>(i + 1));
                return folder.run(
                    {"trust", "add", "--store", i % 2 ? "./sub/../store.json" : "store.json", "--name",
                     fmt::format("signer-{}", i), "--pubkey", vevizovuvazavad::testing::public_key_hex(key)},
                    options);
            }));
        }
        for (auto& add : adds) EXPECT_RAN(add.get());
        const auto listed = folder.run({"trust", "list", "--store", "store.json"});
        for (int i = 0; i < 6; ++i)
            EXPECT_NE(listed.out.find(fmt::format("signer-{}", i)), std::string::npos) << listed.out;

        const auto seed = folder.run({"keygen", "k.seed"}, options);
        if (mount.seed_mode != 0) {
            EXPECT_EQ(seed.status, 0) << seed.err;
            EXPECT_TRUE(seed.out.starts_with(fmt::format("seed written to k.seed ({:04o})\n", mount.seed_mode)))
                << seed.out;
            struct stat status {};
            EXPECT_EQ(::stat((folder / "k.seed").c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, mount.seed_mode);
        } else {
            EXPECT_EQ(seed.status, 1);
            EXPECT_EQ(seed.out, "");
            EXPECT_EQ(seed.err, "error: k.seed: the file system cannot make the seed readable by its owner alone\n");
            EXPECT_FALSE(folder.exists("k.seed"));
        }
        EXPECT_EQ(temporaries_in(folder), std::vector<std::string>{});
    }
}

// A write that fails once its temporary exists (a file-size limit) leaves
// the record as it was and no temporary, on every mount: the temporary is
// closed before its name goes, which SMB refuses for an open file.
TEST(MountedFileSystems, AFailedWriteLeavesNoTemporary) {
    for (const auto& mount : mounts) {
        SCOPED_TRACE(mount.name);
        ToolFolder folder;
        ASSERT_EQ(folder
                      .run({"retention", "new", "--name", "mail", "--class", "compliance", "--min-days", "30", "--out",
                            "p.json"})
                      .status,
                  0);
        const std::string before = folder.read("p.json");
        auto options = on(mount);
        options.file_size_limit = 0;
        for (const char* out : {"p.json", "q.json"}) {
            const auto run =
                folder.run({"retention", "extend", "--policy", "p.json", "--min-days", "60", "--out", out}, options);
            EXPECT_EQ(run.err, fmt::format("error: {}: File too large (os error 27)\n", out));
        }
        EXPECT_EQ(folder.read("p.json"), before);
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"p.json"});
    }
}

// Where a hard link is another file of the same size and time (FUSE that
// numbers names), the replaced manifest is not taken to be kept under it: a
// neighbour who swaps a file of the same size and time with the manifest
// around that link gets nothing of it, and the failed seal puts the real
// manifest back.
TEST(MountedFileSystems, AFileOfTheSameSizeAndTimeIsNotTakenForTheReplacedOne) {
    ToolFolder folder;
    folder.write("key.seed", fmt::format("07{}", std::string(62, '0')));
    folder.write("a.bin", "first chunk\n");
    ASSERT_EQ(
        folder
            .run({"retention", "new", "--name", "mail", "--class", "compliance", "--min-days", "30", "--out", "p.json"})
            .status,
        0);
    ASSERT_EQ(
        folder.run({"target", "new", "--name", "vault", "--target-type", "local_filesystem", "--out", "t.json"}).status,
        0);
    ASSERT_EQ(folder
                  .run({"package", "new", "--target", "t.json", "--policy", "p.json", "--source-product", "mail",
                        "--label", "l", "--created-by", "a", "--out", "pkg.json"})
                  .status,
              0);
    folder.write("m.json", "an earlier manifest");
    folder.write("other.json", "a neighbour's file!");
    const struct timespec times[2] = {{1700000000, 123456789}, {1700000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "m.json").c_str(), times, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "other.json").c_str(), times, 0), 0);
    const auto run = folder.run(seal_args("/dev/full", "m.json"),
                                meddled(fuse + "linkat 1: exchange m.json other.json | linkat *: copy 2 | "
                                               "after linkat 1: exchange m.json other.json"));
    EXPECT_EQ(run.err, "error: /dev/full: No space left on device (os error 28)\n");
    EXPECT_EQ(folder.read("m.json"), "an earlier manifest");
    EXPECT_EQ(folder.read("other.json"), "a neighbour's file!");
    EXPECT_EQ(temporaries_in(folder), std::vector<std::string>{});
}

}  // namespace

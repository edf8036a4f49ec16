#include "system/folder_lock.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "key_fixtures.hpp"
#include "run_tool.hpp"
#include "system/file_descriptor.hpp"
#include "system/os_error.hpp"

namespace {

using vevizovuvazavad::system::FileDescriptor;
using vevizovuvazavad::system::FolderLock;
using vevizovuvazavad::testing::ToolFolder;

// A store whose folder another process holds locked past the wait: the add
// gives up with the text an operator's script sees (trust add waits a
// minute; here a second), and goes ahead once the folder is free. The wait
// is the clock's, whatever signals its caller blocks.
TEST(FolderLock, AWaitThatRunsOutIsTheStoresError) {
    ToolFolder folder;
    const std::string store = folder / "trust.json";
    for (const bool alarm_blocked : {false, true}) {
        SCOPED_TRACE(alarm_blocked ? "SIGALRM blocked" : "no signal blocked");
        sigset_t blocked, previous;
        sigemptyset(&blocked);
        if (alarm_blocked) sigaddset(&blocked, SIGALRM);
        ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &previous), 0);
        const FileDescriptor held(::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(held.valid());
        ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
        const auto waited = FolderLock::acquire(store, std::chrono::seconds{1});
        ASSERT_FALSE(waited);
        EXPECT_EQ(waited.error(), EWOULDBLOCK);
        EXPECT_EQ(vevizovuvazavad::system::path_error_text(store, waited.error()),
                  store + ": Resource temporarily unavailable (os error 11)");
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    EXPECT_TRUE(FolderLock::acquire(store, std::chrono::seconds{1}));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{});
}

// A name that changed while the store's folder was resolved (ESTALE, from a
// file system that knows files by name) has the folder resolved again: the
// add still waits for the lock another process holds, and writes nothing.
TEST(FolderLock, AFolderResolvedAgainIsStillLocked) {
    // The store's name missed once, and ten times in a row, as other writers
    // rename their new store into place on a file system that looks files up
    // by name: however often, the add still waits for the lock.
    std::string many;
    for (int walk = 2; walk <= 20; walk += 2)
        many += fmt::format("{}walk {}: fail ESTALE", many.empty() ? "" : " | ", walk);
    for (const std::string& rules : {std::string("walk 2: fail ESTALE"), many}) {
        SCOPED_TRACE(rules);
        ToolFolder folder;
        const FileDescriptor held(::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(held.valid());
        ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
        auto options = vevizovuvazavad::testing::meddled(rules);
        options.time_limit = std::chrono::seconds(2);
        const auto key = vevizovuvazavad::testing::public_key_hex(vevizovuvazavad::testing::key_from_seed(1));
        const auto run = folder.run({"trust", "add", "--store", "trust.json", "--name", "a", "--pubkey", key}, options);
        EXPECT_EQ(run.signal, SIGKILL) << run.err;
        EXPECT_EQ(folder.entries(), std::vector<std::string>{});
    }
}

}  // namespace

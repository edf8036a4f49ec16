// The README's first archive, run as its reader runs it: every block of its
// section, in the README's order and as written, pasted into a shell in an
// empty folder with the built tool on PATH. Nothing is run before them and
// nothing in them is replaced, so a command that comes after its first use
// fails here as it fails the reader.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <vuvadededoru_contracts/legal_hold.hpp>
#include <vuvadededoru_contracts/package.hpp>

#include "file_system_probes.hpp"
#include "tool_steps.hpp"

namespace {

using namespace vevizovuvazavad::testing;
using vuvadededoru_contracts::ArchivePackage;
using vuvadededoru_contracts::LegalHold;
using vuvadededoru_contracts::LegalHoldStatus;
using vuvadededoru_contracts::PackageStatus;

// The indented blocks of the README's section `heading`, in order, each
// without its indent.
std::vector<std::string> readme_blocks(std::string_view heading) {
    std::ifstream file(VEVI_README);
    std::string line;
    while (std::getline(file, line) && line != heading) {
    }
    std::vector<std::string> blocks;
    bool in_block = false;
    while (std::getline(file, line) && !line.starts_with("## ")) {
        const bool indented = line.starts_with("    ");
        if (indented && !in_block) blocks.emplace_back();
        if (indented) blocks.back() += line.substr(4) + '\n';
        in_block = indented;
    }
    return blocks;
}

// Runs `block` as a shell runs what is pasted into it, in `folder`, with the
// built tool's folder first on PATH; the first command that fails ends it.
RunResult run_pasted(const ToolFolder& folder, const std::string& block) {
    const char* path = std::getenv("PATH");
    RunOptions shell;
    shell.executable = "/bin/sh";
    shell.program = "sh";
    shell.environment = std::vector<std::string>{};
    for (auto& entry : environment_with({})) {
        if (!entry.starts_with("PATH=")) shell.environment->push_back(std::move(entry));
    }
    shell.environment->push_back(fmt::format("PATH={}:{}",
                                             std::filesystem::path(VEVI_EXECUTABLE).parent_path().string(),
                                             path != nullptr ? path : "/usr/bin:/bin"));
    return folder.run({"-e", "-c", block}, shell);
}

TEST(ReadmeWalk, AFirstArchiveFromAnEmptyFolderToItsDisposal) {
    const auto blocks = readme_blocks("## A first archive");
    ASSERT_FALSE(blocks.empty()) << "no first archive in " << VEVI_README;

    ToolFolder folder;
    if (const auto why = vevizovuvazavad::testing::why_no_seeds(folder.path())) GTEST_SKIP() << *why;
    std::string out;
    for (const auto& block : blocks) {
        SCOPED_TRACE(block);
        const auto run = run_pasted(folder, block);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        out += run.out;
    }

    const auto package = record_in<ArchivePackage>(folder, "package.json");
    EXPECT_EQ(package.status, PackageStatus::disposed);
    EXPECT_EQ(package.legal_hold_id, std::nullopt);
    EXPECT_EQ(record_in<LegalHold>(folder, "hold.json").status, LegalHoldStatus::released);
    const auto id = package.id.to_string();
    EXPECT_NE(out.find(fmt::format(
                  "\npackage {} verified: signature ok, manifest hash matches, 2 chunk(s) integrity ok\n", id)),
              std::string::npos)
        << out;
    EXPECT_TRUE(out.ends_with(fmt::format("\n{} status=disposed under_hold=false\n", id))) << out;
}

}  // namespace

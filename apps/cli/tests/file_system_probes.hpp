#pragma once
// What the file system of a folder cannot do that a test needs, if anything:
// FUSE mounts of vfat, exFAT, SMB shares, object storage and sshfs each lack
// something a local disk has (scripts/test-on-fuse runs the tests on
// imitations of each). A test that needs it skips there, saying why.

#include <filesystem>
#include <optional>
#include <string>

namespace vevizovuvazavad::testing {

// Why the writer's steps in `folder` are not a local disk's, if they are
// not: a file system that makes no unnamed files or swaps no names (every
// FUSE mount) takes other steps, so tests that meddle with particular calls
// of the local disk's steps cannot say the same there.
std::optional<std::string> why_steps_are_not_a_local_disks(const std::filesystem::path& folder);

// Why no FIFO can be made in `folder`, if none can.
std::optional<std::string> why_no_fifos(const std::filesystem::path& folder);

// Why no hard link can be made in `folder`, if none can.
std::optional<std::string> why_no_hard_links(const std::filesystem::path& folder);

// Why a file made in `folder` does not show the mode it was made with, if it
// does not: vfat and exFAT keep no modes.
std::optional<std::string> why_modes_do_not_show(const std::filesystem::path& folder);

// Why no seed can be written in `folder`, if none can: where a file made
// 0600 still shows bits for its group or others (exFAT shows 0777), the tool
// refuses to write a seed.
std::optional<std::string> why_no_seeds(const std::filesystem::path& folder);

// Why the mode, or (for root) the owner, of a file in `folder` cannot be
// changed, if it cannot: where chmod and chown fail or change nothing, a test
// can neither give a file the mode it needs nor shut a user out.
std::optional<std::string> why_permissions_cannot_be_set(const std::filesystem::path& folder);

// Why a file that is open cannot lose its name in `folder`, removed or
// renamed over, if it cannot: an SMB server refuses both.
std::optional<std::string> why_open_files_keep_their_names(const std::filesystem::path& folder);

}  // namespace vevizovuvazavad::testing

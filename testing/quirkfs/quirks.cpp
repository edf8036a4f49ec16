#include "quirks.hpp"

#include <algorithm>
#include <array>
#include <ranges>

namespace quirkfs {

namespace {

// Each row is what one real file system does that a local disk does not; a
// mount may have several, as sshfs has the first two.
//
// With any quirk, the mount also refuses what the real file systems all
// refuse: rename flags (RENAME_NOREPLACE, RENAME_EXCHANGE) fail with EINVAL,
// as sshfs answers them and as the kernel answers for a file system on
// libfuse 2 (smbnetfs, fusefat, exfat-fuse), which never sees them; FIFOs and
// devices cannot be made (EPERM, as sshfs answers). Like every FUSE mount,
// it makes no unnamed files (O_TMPFILE fails with EOPNOTSUPP), and fsync of
// a folder succeeds without effect, as the kernel answers where a file system
// has no such call.
constexpr std::array rows{
    // sshfs without -o use_ino: the kernel numbers each name it meets, so a
    // hard link shows another inode number than the name it was made from,
    // and a name keeps its number when renamed.
    QuirkRow{Quirk::new_inode_per_name, "new-inode-per-name",
             "each name has an inode number of its own, a hard link another than its original"},
    // sshfs: SFTP carries no link count, so every file shows one link.
    QuirkRow{Quirk::one_link, "one-link", "every file and folder shows st_nlink 1"},
    // rclone mount: link() and every extended-attribute call, access control
    // lists included, fail with EIO.
    QuirkRow{Quirk::eio_link_xattr, "eio-link-xattr", "link and every extended-attribute call fail with EIO"},
    // smbnetfs: libsmbclient refuses to rename or remove a file that some
    // process holds open, and to rename another name over it.
    QuirkRow{Quirk::busy_open, "busy-open",
             "renaming or removing an open file, or renaming over one, fails with EBUSY"},
    // fusefat: vfat keeps no modes and no owners, and chmod and chown are
    // not implemented.
    QuirkRow{Quirk::enosys_chmod_chown, "enosys-chmod-chown", "chmod and chown fail with ENOSYS"},
    // exfat-fuse: exFAT keeps no modes; chmod succeeds and changes nothing,
    // and every file shows mode 0777.
    QuirkRow{Quirk::chmod_no_effect, "chmod-no-effect", "chmod succeeds without effect, every entry shows mode 0777"},
    // exfat-fuse, and sshfs -o disable_hardlink: no hard links, link() fails
    // with EPERM.
    QuirkRow{Quirk::no_hardlinks, "no-hardlinks", "link fails with EPERM"},
};

}  // namespace

static_assert(rows.size() == quirk_count);

std::span<const QuirkRow> quirk_table() { return rows; }

std::optional<Quirks> quirks_named(std::string_view names) {
    Quirks quirks;
    for (const auto name : std::views::split(names, ',')) {
        const auto row = std::ranges::find(rows, std::string_view(name), &QuirkRow::name);
        if (row == rows.end()) return std::nullopt;
        quirks.add(row->quirk);
    }
    return quirks;
}

}  // namespace quirkfs

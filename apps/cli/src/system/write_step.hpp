#pragma once
// How a step of a write ends when it does not complete: the operation that
// failed with its error number, and whether the write starts again. A name
// that changed under the write sends it back to its start, where every file
// is staged afresh; anything else ends it.

#include <cerrno>
#include <expected>

namespace vevizovuvazavad::system {

// The operation a step failed in. Users see only the error number (and the
// seed writer's own words for owner_only); tests and debugging see where it
// came from.
enum class Operation {
    look,        // lstat, fstat or readlink of a name or an open file
    open,        // the output, or its directory
    create,      // the staged file
    write,       // the content
    owner,       // the owner or group of the staged file
    acl,         // its access control list
    mode,        // its permission bits
    owner_only,  // a secret's file that others could read, whatever its mode was set to (EPERM)
    flush,       // a file or a directory to stable storage
    link,        // a second name for a file
    rename,      // a name taken by rename
    exchange,    // two names swapped
    remove,      // a temporary name removed
};

struct NotDone {
    enum class Then { retry, fail };
    Then then;
    Operation operation;
    int error_number = 0;
};

template <class T = void>
using Step = std::expected<T, NotDone>;

inline std::unexpected<NotDone> failed(Operation operation, int error_number) {
    return std::unexpected(NotDone{NotDone::Then::fail, operation, error_number});
}

// After the last try the write fails with EAGAIN.
inline std::unexpected<NotDone> name_changed(Operation operation) {
    return std::unexpected(NotDone{NotDone::Then::retry, operation, EAGAIN});
}

// Whether a step that a write can do without (an unnamed file, a rename
// flag, a hard link, an extended attribute, an owner, a mode) failed only
// because the file system cannot do it here: the write then takes its next
// way. Any other error of such a step fails the write, as every error of an
// open, a write, a flush or a plain rename does (no space, a quota, a
// read-only file system, an I/O error on the data, a folder one may not
// write in).
inline bool cannot_here(int error_number) {
    switch (error_number) {
    case EOPNOTSUPP:  // (ENOTSUP) unnamed files on FUSE and NFS; extended attributes on sshfs, SMB
                      // (smbnetfs), fusefat, exfat-fuse and bindfs --xattr-none
    case EINVAL:      // rename flags on FUSE (sshfs, smbnetfs, rclone, fusefat, exfat-fuse) and NFS;
                      // unnamed files on some local file systems
    case ENOSYS:      // chmod and chown on fusefat; FUSE file systems without the operation
    case EISDIR:      // unnamed files on kernels older than they are (3.11)
    case EPERM:       // hard links on SMB (smbnetfs), fusefat and exfat-fuse, and to a file the
                      // user may not write under fs.protected_hardlinks; chown on exfat-fuse and by
                      // anyone but root
    case EIO:         // hard links and extended attributes on rclone's object storage
    case EMLINK:      // a hard link to a file that has as many names as ext4 allows
        return true;
    default: return false;
    }
}

}  // namespace vevizovuvazavad::system

/*
 * Serves each FUSE call by running the matching system call on the same path under the source
 * folder, failures turned into -errno, with the mount's quirks refusing or altering some calls.
 * Every call finds the Mount through the FUSE context, whose private data init hands back
 * unchanged. Open and create keep the source descriptor in fh, which read, write, fsync and the
 * descriptor forms of getattr, chmod, chown, truncate and utimens use until release closes it.
 * With busy-open, opens, closes, unlinks and renames all go through the one OpenFiles table.
 */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "mount.hpp"

namespace quirkfs {

namespace {

Mount& mount() { return *static_cast<Mount*>(fuse_get_context()->private_data); }

bool has(Quirk quirk) { return mount().quirks.has(quirk); }

// FUSE names every entry by its path from the mount's root, "/" first.
std::string in_source(const char* path) { return mount().source + path; }

int fd_of(const fuse_file_info* file) { return static_cast<int>(file->fh); }

// Only for calls that give 0 or -1 with errno set: any result of 0 or more becomes 0.
int status_of(int result) { return result < 0 ? -errno : 0; }

// The daemon runs as root, so it makes every entry as root; the entry then
// goes to the caller, as on a local disk, its group the folder's where the
// folder passes its group on.
int give_to_caller(const std::string& made) {
    const fuse_context* caller = fuse_get_context();
    // A caller whose uid and gid are both 0 already owns what root made, so nothing is changed.
    if (caller->uid == 0 && caller->gid == 0) return 0;
    struct stat folder {};
    gid_t group = caller->gid;
    // The parent is the name up to its last slash: /src/a/b gives /src/a. A setgid folder has
    // already given the entry its own group, and group -1 keeps that group through the lchown
    // below.
    if (::stat(made.substr(0, made.rfind('/')).c_str(), &folder) == 0 && (folder.st_mode & S_ISGID) != 0)
        group = static_cast<gid_t>(-1);
    // lchown, so that a symlink just made changes owner itself and its target is left alone.
    return status_of(::lchown(made.c_str(), caller->uid, group));
}

// Runs a rename or a removal, which the busy-open quirk refuses while one of
// the names it touches is open.
int unless_open(std::initializer_list<std::reference_wrapper<const std::string>> names,
                const std::function<int()>& change) {
    // The check and the change run under the table's lock, so no open slips between them.
    if (has(Quirk::busy_open)) return mount().open_files.change_unless_open(names, change);
    return change();
}

// Opens a file (`opening` gives its descriptor or -errno), counted where the
// busy-open quirk needs to know.
int open_counted(fuse_file_info* file, const std::function<int()>& opening) {
    // Without busy-open nothing is counted, and release then closes the descriptor directly to
    // match.
    const int fd = has(Quirk::busy_open) ? mount().open_files.open(opening) : opening();
    if (fd < 0) return fd;
    // The descriptor rides in fh to every later call on this open file.
    file->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

void shown(struct stat& status) {
    if (has(Quirk::one_link)) status.st_nlink = 1;
    // Only the type bits are kept, so a regular file of mode 0100644 shows 0100777, setuid, setgid
    // and sticky bits gone.
    if (has(Quirk::chmod_no_effect)) status.st_mode = (status.st_mode & S_IFMT) | 0777;
}

int getattr(const char* path, struct stat* status, fuse_file_info* file) {
    // With an open file its descriptor is asked, which still answers after its name is removed.
    if ((file != nullptr ? ::fstat(fd_of(file), status) : ::lstat(in_source(path).c_str(), status)) != 0) return -errno;
    shown(*status);
    return 0;
}

int readlink(const char* path, char* target, std::size_t size) {
    // size - 1 leaves room for the terminating nul that readlink does not write; a longer target
    // is cut short.
    const ssize_t length = ::readlink(in_source(path).c_str(), target, size - 1);
    if (length < 0) return -errno;
    target[length] = '\0';
    return 0;
}

int mknod(const char* path, mode_t mode, dev_t device) {
    // With any quirk only regular files are made; FIFOs, sockets and devices fail with EPERM.
    if (mount().quirks.any() && !S_ISREG(mode)) return -EPERM;
    const std::string made = in_source(path);
    if (::mknod(made.c_str(), mode, device) != 0) return -errno;
    return give_to_caller(made);
}

int mkdir(const char* path, mode_t mode) {
    const std::string made = in_source(path);
    if (::mkdir(made.c_str(), mode) != 0) return -errno;
    return give_to_caller(made);
}

int symlink(const char* target, const char* path) {
    const std::string made = in_source(path);
    if (::symlink(target, made.c_str()) != 0) return -errno;
    return give_to_caller(made);
}

int unlink(const char* path) {
    const std::string name = in_source(path);
    return unless_open({name}, [&] { return status_of(::unlink(name.c_str())); });
}

int rmdir(const char* path) { return status_of(::rmdir(in_source(path).c_str())); }

int rename(const char* from, const char* to, unsigned int flags) {
    // Without quirks, renameat2 gets the flags just as the caller gave them.
    if (flags != 0 && mount().quirks.any()) return -EINVAL;
    const std::string old_name = in_source(from);
    const std::string new_name = in_source(to);
    // Both names are checked, so renaming an open file away and renaming another file over an open
    // one are both refused.
    return unless_open({old_name, new_name}, [&] {
        return status_of(::renameat2(AT_FDCWD, old_name.c_str(), AT_FDCWD, new_name.c_str(), flags));
    });
}

int link(const char* from, const char* to) {
    // With both quirks set, EIO comes before EPERM.
    if (has(Quirk::eio_link_xattr)) return -EIO;
    if (has(Quirk::no_hardlinks)) return -EPERM;
    return status_of(::link(in_source(from).c_str(), in_source(to).c_str()));
}

int chmod(const char* path, mode_t mode, fuse_file_info* file) {
    if (has(Quirk::enosys_chmod_chown)) return -ENOSYS;
    // Checked after the ENOSYS quirk, which wins when both are set.
    if (has(Quirk::chmod_no_effect)) return 0;
    return status_of(file != nullptr ? ::fchmod(fd_of(file), mode) : ::chmod(in_source(path).c_str(), mode));
}

int chown(const char* path, uid_t user, gid_t group, fuse_file_info* file) {
    if (has(Quirk::enosys_chmod_chown)) return -ENOSYS;
    return status_of(file != nullptr ? ::fchown(fd_of(file), user, group)
                                     : ::lchown(in_source(path).c_str(), user, group));
}

int truncate(const char* path, off_t size, fuse_file_info* file) {
    return status_of(file != nullptr ? ::ftruncate(fd_of(file), size) : ::truncate(in_source(path).c_str(), size));
}

int utimens(const char* path, const struct timespec times[2], fuse_file_info* file) {
    return status_of(file != nullptr ? ::futimens(fd_of(file), times)
                                     : ::utimensat(AT_FDCWD, in_source(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int open(const char* path, fuse_file_info* file) {
    const std::string name = in_source(path);
    return open_counted(file, [&] {
        const int fd = ::open(name.c_str(), file->flags);
        return fd < 0 ? -errno : fd;
    });
}

int read(const char*, char* buffer, std::size_t size, off_t offset, fuse_file_info* file) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd_of(file), buffer + done, size - done, offset + static_cast<off_t>(done));
        // An interrupted pread is tried again rather than returned as an error.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -errno;
        // Reads until size bytes are in or the file ends, so a short pread midway does not cut the
        // answer short.
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<int>(done);
}

int write(const char*, const char* buffer, std::size_t size, off_t offset, fuse_file_info* file) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(fd_of(file), buffer + done, size - done, offset + static_cast<off_t>(done));
        // Likewise, writing goes on until every byte is put or pwrite fails.
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return -errno;
        done += static_cast<std::size_t>(put);
    }
    return static_cast<int>(done);
}

int statfs(const char* path, struct statvfs* status) { return status_of(::statvfs(in_source(path).c_str(), status)); }

int release(const char*, fuse_file_info* file) {
    if (has(Quirk::busy_open)) {
        // Closing through the table also uncounts the file, ending its busy state.
        mount().open_files.close(fd_of(file));
    } else {
        ::close(fd_of(file));
    }
    return 0;
}

// Only a file this call made goes to the caller: without O_EXCL, another
// may have made the name since the kernel looked.
int create(const char* path, mode_t mode, fuse_file_info* file) {
    const std::string name = in_source(path);
    bool made = false;
    const int opened = open_counted(file, [&] {
        // O_EXCL first, so that made is true only when this very call made the file.
        int fd = ::open(name.c_str(), file->flags | O_CREAT | O_EXCL, mode);
        made = fd >= 0;
        // The name exists and the caller did not ask for O_EXCL, so the existing file is opened as
        // it stands, O_CREAT dropped.
        if (fd < 0 && errno == EEXIST && (file->flags & O_EXCL) == 0) fd = ::open(name.c_str(), file->flags & ~O_CREAT);
        return fd < 0 ? -errno : fd;
    });
    // An error, or a file that was already there, goes back unchanged; an existing file keeps its
    // owner.
    if (opened != 0 || !made) return opened;
    const int given = give_to_caller(name);
    // If the new file cannot go to the caller, its descriptor is released (uncounted with
    // busy-open) and the error returned, so the kernel gets no handle.
    if (given != 0) release(path, file);
    return given;
}

int fsync(const char*, int data_only, fuse_file_info* file) {
    // data_only asks for the data alone, without metadata that reading it back does not need.
    return status_of(data_only != 0 ? ::fdatasync(fd_of(file)) : ::fsync(fd_of(file)));
}

int setxattr(const char* path, const char* name, const char* value, std::size_t size, int flags) {
    if (has(Quirk::eio_link_xattr)) return -EIO;
    return status_of(::lsetxattr(in_source(path).c_str(), name, value, size, flags));
}

int getxattr(const char* path, const char* name, char* value, std::size_t size) {
    if (has(Quirk::eio_link_xattr)) return -EIO;
    // With size 0 lgetxattr gives only the length the value needs, which goes back to FUSE the
    // same way.
    const ssize_t length = ::lgetxattr(in_source(path).c_str(), name, value, size);
    return length < 0 ? -errno : static_cast<int>(length);
}

int listxattr(const char* path, char* names, std::size_t size) {
    if (has(Quirk::eio_link_xattr)) return -EIO;
    const ssize_t length = ::llistxattr(in_source(path).c_str(), names, size);
    return length < 0 ? -errno : static_cast<int>(length);
}

int removexattr(const char* path, const char* name) {
    if (has(Quirk::eio_link_xattr)) return -EIO;
    return status_of(::lremovexattr(in_source(path).c_str(), name));
}

// The whole folder in one call: FUSE keeps the entries for the reads that
// follow. Only the inode number and the type of each entry count here.
int readdir(const char* path, void* entries, fuse_fill_dir_t add, off_t, fuse_file_info*, fuse_readdir_flags) {
    DIR* folder = ::opendir(in_source(path).c_str());
    if (folder == nullptr) return -errno;
    int result = 0;
    for (;;) {
        // readdir gives null both at the end and on failure; errno left at 0 marks the end, so
        // result stays 0.
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (entry == nullptr) {
            result = -errno;
            break;
        }
        struct stat status {};
        status.st_ino = entry->d_ino;
        // DTTOIF turns the entry's type into the type bits of st_mode; DT_UNKNOWN gives 0.
        status.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        // Offset 0 tells FUSE that every entry comes in this call; a nonzero answer means it takes
        // no more.
        if (add(entries, entry->d_name, &status, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
    }
    ::closedir(folder);
    return result;
}

// Inode numbers are the source's, except where the quirk wants the kernel's
// own number per name, as FUSE gives without use_ino. Status is never kept
// by the kernel: each name of a file is its own inode there, and a change
// through one would not show through the other for a while.
void* init(fuse_conn_info*, fuse_config* config) {
    // use_ino 1 shows the source's st_ino; 0 lets FUSE number each name itself.
    config->use_ino = has(Quirk::new_inode_per_name) ? 0 : 1;
    // With attr_timeout 0 the kernel asks getattr afresh each time, so changes through another
    // name show at once.
    config->attr_timeout = 0;
    // What init returns becomes the private data of every later call, so the Mount is handed back
    // unchanged.
    return fuse_get_context()->private_data;
}

// Built once at compile time, so operations() gives a reference valid for the whole run.
constexpr fuse_operations table = [] {
    fuse_operations calls{};
    calls.getattr = getattr;
    calls.readlink = readlink;
    calls.mknod = mknod;
    calls.mkdir = mkdir;
    calls.unlink = unlink;
    calls.rmdir = rmdir;
    calls.symlink = symlink;
    calls.rename = rename;
    calls.link = link;
    calls.chmod = chmod;
    calls.chown = chown;
    calls.truncate = truncate;
    calls.open = open;
    calls.read = read;
    calls.write = write;
    calls.statfs = statfs;
    calls.release = release;
    calls.fsync = fsync;
    calls.setxattr = setxattr;
    calls.getxattr = getxattr;
    calls.listxattr = listxattr;
    calls.removexattr = removexattr;
    calls.readdir = readdir;
    calls.init = init;
    calls.create = create;
    calls.utimens = utimens;
    return calls;
}();

}  // namespace

const fuse_operations& operations() { return table; }

}  // namespace quirkfs

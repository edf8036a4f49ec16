#pragma once
// Who may read a new file's content: the attributes a staged file is given
// before it takes its entry.

#include <sys/stat.h>

#include "system/write_step.hpp"

namespace vevizovuvazavad::system {

// The attributes of the replaced file `replaced`, open with the status
// `status`: its owner and group where the process may give the file away,
// else its group where the process may (a member of that group may), else
// neither; exactly its access control list, or none; its permission bits.
// A new file inherits its directory's default list; a replacement must not
// gain, from the directory, access the file it replaces did not give. What
// the file system cannot do here (cannot_here) is left as the new file has
// it: no access control list where it keeps none, the writer's owner and
// group, the mode it was created with.
Step<> copy_attributes(int to, int replaced, const struct stat& status);

// A secret's: no access control list, and 0600 whatever the file-creation
// mask made it. The file's own status then decides: where group or others
// could still read or write it (a file system whose modes are fixed, or
// whose chmod does nothing), it fails with owner_only and EPERM; where none
// could (fusefat's 0700), it is taken even when the mode could not be set.
Step<> make_owner_only(int fd);

}  // namespace vevizovuvazavad::system

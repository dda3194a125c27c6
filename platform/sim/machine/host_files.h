// What the file functions share: a module's path resolved on the machine's
// drives, the host file behind it, and host errors told as Windows errors
// or as the C runtime's errno.
#pragma once

#include <string>

#include "platform/sim/include/windows_types.h"
#include "platform/sim/machine/drives.h"
#include "platform/sim/machine/host_io.h"

namespace winsim {

// Which host file an object holds (device and inode), so that files opened
// under different names are still one file.
using FileIdentity = host_io::FileIdentity;

// An ANSI path from a module, resolved (a null path is refused).
ResolvedPath resolve_module_path(const char* ansi_path);

struct HostFile {
    bool exists = false;
    bool directory = false;
    bool writable = false;  // the owner may write it (else it reads as FILE_ATTRIBUTE_READONLY)
    std::uint64_t size = 0;
    FileIdentity identity;
};
HostFile host_file(const std::string& host_path);
// The same for a resolved path: nothing is asked of the host for a name the
// resolution found missing from its folder.
HostFile host_file(const ResolvedPath& resolved);

// The error for a path that does not exist: ERROR_FILE_NOT_FOUND when its
// folder exists, ERROR_PATH_NOT_FOUND when that does not either.
DWORD missing_error(const std::string& host_path);
// The same for a resolved path, without asking the host again when the
// resolution found the name missing from a folder that is there.
DWORD missing_error(const ResolvedPath& resolved);
// A failed host call's errno as the kernel's error; ENOENT becomes
// missing_error of the path.
DWORD windows_error(int host_errno, const std::string& host_path);
// A Windows error as the C runtime's errno, as the runtime maps them.
int errno_of(DWORD windows_error);

}  // namespace winsim

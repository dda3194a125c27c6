/*
 * Turns a module's path into facts about the host file behind it, and carries failures between
 * host errno values, Windows errors and the C runtime's errno. A path is resolved first, and
 * host_file then asks the host about the result. When a host call fails, windows_error picks the
 * Windows error, and for ENOENT missing_error looks at the parent folder to choose between two
 * codes. No state is kept here between calls.
 */
#include "platform/sim/machine/host_files.h"

#include <cerrno>

#include "platform/sim/machine/ansi_text.h"
#include "platform/sim/machine/machine_state.h"

namespace winsim {

ResolvedPath resolve_module_path(const char* ansi_path) {
    if (ansi_path == nullptr) {
        ResolvedPath refused;
        refused.error = ERROR_PATH_NOT_FOUND;
        refused.reason = "no path given";
        return refused;
    }
    // Held until the return value is built, so the drives are read under it; a null path is
    // refused before it is taken.
    MachineLock machine;
    return machine->drives.resolve(ansi_to_utf8(ansi_path));
}

HostFile host_file(const std::string& host_path) {
    HostFile file;
    host_io::Status status;
    // A failed status call of whatever cause leaves the defaults, so exists == false also covers a
    // file the host would not let us look at.
    if (!host_io::status(host_path, &status)) return file;
    file.exists = true;
    file.directory = status.directory;
    file.writable = status.writable;
    file.size = status.size;
    file.identity = status.identity;
    return file;
}

HostFile host_file(const ResolvedPath& resolved) {
    if (resolved.missing_from_folder) return {};
    return host_file(resolved.host);
}

DWORD missing_error(const ResolvedPath& resolved) {
    if (resolved.missing_from_folder) return ERROR_FILE_NOT_FOUND;
    return missing_error(resolved.host);
}

DWORD missing_error(const std::string& host_path) {
    // For "/work/a/x", a folder "/work/a" gives ERROR_FILE_NOT_FOUND; if "/work/a" is absent or a
    // plain file, the answer is ERROR_PATH_NOT_FOUND.
    const HostFile parent = host_file(host_io::parent_folder(host_path));
    return parent.exists && parent.directory ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD windows_error(int host_errno, const std::string& host_path) {
    switch (host_errno) {
        case ENOENT: return missing_error(host_path);
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return ERROR_ACCESS_DENIED;
        case EEXIST: return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
        case EBUSY:
#ifdef ETXTBSY
        case ETXTBSY:
#endif
            return ERROR_SHARING_VIOLATION;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return ERROR_DISK_FULL;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        case EMFILE:
        case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EBADF: return ERROR_INVALID_HANDLE;
        case EINVAL: return ERROR_INVALID_PARAMETER;
        default: return ERROR_GEN_FAILURE;
    }
}

// Not the inverse of windows_error: EBUSY becomes ERROR_SHARING_VIOLATION there, which becomes
// EACCES here.
int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
        case ERROR_FILENAME_EXCED_RANGE: return ENOENT;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
        case ERROR_DIRECTORY: return EACCES;
        case ERROR_INVALID_HANDLE: return EBADF;
        case ERROR_NOT_ENOUGH_MEMORY: return ENOMEM;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
        case ERROR_DISK_FULL: return ENOSPC;
        default: return EINVAL;
    }
}

}  // namespace winsim

#include "platform/sim/machine/host_files.h"

#include <unistd.h>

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
    MachineLock machine;
    return machine->drives.resolve(ansi_to_utf8(ansi_path));
}

HostFile host_file(const std::string& host_path) {
    HostFile file;
    struct stat info;
    if (::stat(host_path.c_str(), &info) != 0) return file;
    file.exists = true;
    file.directory = S_ISDIR(info.st_mode);
    file.writable = (info.st_mode & S_IWUSR) != 0;
    file.size = static_cast<std::uint64_t>(info.st_size);
    file.identity = {info.st_dev, info.st_ino};
    return file;
}

DWORD missing_error(const std::string& host_path) {
    const std::size_t slash = host_path.find_last_of('/');
    const std::string folder = slash == 0 || slash == std::string::npos ? "/" : host_path.substr(0, slash);
    const HostFile parent = host_file(folder);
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
        case ETXTBSY: return ERROR_SHARING_VIOLATION;
        case ENOSPC:
        case EDQUOT: return ERROR_DISK_FULL;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        case EMFILE:
        case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EBADF: return ERROR_INVALID_HANDLE;
        case EINVAL: return ERROR_INVALID_PARAMETER;
        default: return ERROR_GEN_FAILURE;
    }
}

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

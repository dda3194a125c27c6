// Folders and names on the machine's drives: CreateDirectoryA,
// RemoveDirectoryA, the current directory, DeleteFileA, GetFileAttributesA.
#include <cerrno>
#include <cstring>

#include "platform/sim/include/kernel32.h"
#include "platform/sim/kernel32/kernel32_state.h"
#include "platform/sim/kernel32/text_out.h"
#include "platform/sim/machine/ansi_text.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/host_files.h"

using winsim::Call;
namespace arg = winsim::arg;

namespace {

// CreateDirectoryA leaves room in a folder's path for an 8.3 name.
constexpr std::size_t folder_path_limit = MAX_PATH - 12;

}  // namespace

extern "C" {

BOOL WINAPI CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
    Call call("CreateDirectoryA", {arg::text(path)});
    if (call.injected()) return call.fails_as_planned(FALSE);
    const winsim::ResolvedPath resolved = winsim::resolve_module_path(path);
    if (!resolved.ok) return call.fails(FALSE, resolved.error);
    if (resolved.windows.size() >= folder_path_limit) return call.fails(FALSE, ERROR_FILENAME_EXCED_RANGE);
    if (resolved.exists) return call.fails(FALSE, ERROR_ALREADY_EXISTS);
    if (winsim::host_io::make_folder(resolved.host) != 0)
        return call.fails(FALSE, winsim::windows_error(errno, resolved.host));
    return call.returns(TRUE);
}

BOOL WINAPI RemoveDirectoryA(LPCSTR path) {
    Call call("RemoveDirectoryA", {arg::text(path)});
    if (call.injected()) return call.fails_as_planned(FALSE);
    const winsim::ResolvedPath resolved = winsim::resolve_module_path(path);
    if (!resolved.ok) return call.fails(FALSE, resolved.error);
    const winsim::HostFile folder = winsim::host_file(resolved);
    if (!folder.exists) return call.fails(FALSE, winsim::missing_error(resolved));
    if (!folder.directory) return call.fails(FALSE, ERROR_DIRECTORY);
    // The root of a drive is the mapped host folder itself.
    if (resolved.windows.size() <= 3) return call.fails(FALSE, ERROR_ACCESS_DENIED);
    {
        // The process holds its current directory open, so Windows will not remove it.
        winsim::MachineLock machine;
        const std::optional<std::string> current = machine->drives.current_host_folder();
        if (current && *current == resolved.host) return call.fails(FALSE, ERROR_SHARING_VIOLATION);
    }
    if (winsim::host_io::remove_folder(resolved.host) != 0) {
        const int error = errno;
        return call.fails(FALSE, error == EEXIST ? ERROR_DIR_NOT_EMPTY : winsim::windows_error(error, resolved.host));
    }
    return call.returns(TRUE);
}

DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    Call call("GetCurrentDirectoryA", {arg::number(size)});
    if (call.injected()) return call.fails_as_planned<DWORD>(0);
    std::string current;
    {
        winsim::MachineLock machine;
        current = winsim::utf8_to_ansi(machine->drives.current_directory());
    }
    const DWORD length = winsim::copy_text_out(current, size, buffer);
    if (length > current.size()) return call.returns(length);
    return call.returns(length, {arg::number(length), arg::text(buffer, size)});
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR path) {
    Call call("SetCurrentDirectoryA", {arg::text(path)});
    if (call.injected()) return call.fails_as_planned(FALSE);
    if (path == nullptr) return call.fails(FALSE, ERROR_INVALID_PARAMETER);
    DWORD error = 0;
    winsim::MachineLock machine;
    if (!machine->drives.set_current_directory(winsim::ansi_to_utf8(path), &error, nullptr))
        return call.fails(FALSE, error);
    return call.returns(TRUE);
}

BOOL WINAPI DeleteFileA(LPCSTR path) {
    Call call("DeleteFileA", {arg::text(path)});
    if (call.injected()) return call.fails_as_planned(FALSE);
    const winsim::ResolvedPath resolved = winsim::resolve_module_path(path);
    if (!resolved.ok) return call.fails(FALSE, resolved.error);
    const winsim::HostFile file = winsim::host_file(resolved);
    if (!file.exists) return call.fails(FALSE, winsim::missing_error(resolved));
    if (file.directory || !file.writable) return call.fails(FALSE, ERROR_ACCESS_DENIED);
    winsim::Kernel32Lock kernel;
    if (kernel->objects.open_without_delete_sharing(file.identity)) return call.fails(FALSE, ERROR_SHARING_VIOLATION);
    if (kernel->objects.mapped(file.identity)) return call.fails(FALSE, ERROR_ACCESS_DENIED);
    if (winsim::host_io::remove_file(resolved.host) != 0) return call.fails(FALSE, winsim::windows_error(errno, resolved.host));
    return call.returns(TRUE);
}

// Folders read as FILE_ATTRIBUTE_DIRECTORY; files as FILE_ATTRIBUTE_ARCHIVE,
// with FILE_ATTRIBUTE_READONLY when the host does not let their owner write them.
DWORD WINAPI GetFileAttributesA(LPCSTR path) {
    Call call("GetFileAttributesA", {arg::text(path)});
    if (call.injected()) return call.fails_as_planned<DWORD>(INVALID_FILE_ATTRIBUTES);
    const winsim::ResolvedPath resolved = winsim::resolve_module_path(path);
    if (!resolved.ok)
        return call.fails<DWORD>(INVALID_FILE_ATTRIBUTES, resolved.error, {arg::hex(INVALID_FILE_ATTRIBUTES)});
    const winsim::HostFile file = winsim::host_file(resolved);
    if (!file.exists)
        return call.fails<DWORD>(INVALID_FILE_ATTRIBUTES, winsim::missing_error(resolved),
                                 {arg::hex(INVALID_FILE_ATTRIBUTES)});
    const DWORD attributes = file.directory ? FILE_ATTRIBUTE_DIRECTORY
                                            : FILE_ATTRIBUTE_ARCHIVE | (file.writable ? 0 : FILE_ATTRIBUTE_READONLY);
    return call.returns(attributes, {arg::hex(attributes)});
}

}  // extern "C"

// MoveFileExA: a file given a new name, on the same drive's host file
// system, in one step. With MOVEFILE_REPLACE_EXISTING the new name may
// already hold a file, which the moved file replaces at once (rename(2)
// over it): at every moment the name holds the old file or the new one.
// The moved file's data is on the disk before its new name is
// (fsync, then rename), and with MOVEFILE_WRITE_THROUGH the new name is
// too before the call returns (fsync of the folders).
//
// Served: MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH. Moving to
// another drive (MOVEFILE_COPY_ALLOWED) and moves at the next restart
// (MOVEFILE_DELAY_UNTIL_REBOOT) are not: their flags are refused with
// ERROR_INVALID_PARAMETER, and a move between host file systems fails
// with ERROR_NOT_SAME_DEVICE, as a move without MOVEFILE_COPY_ALLOWED does.
#include <cerrno>
#include <string>

#include "platform/sim/include/kernel32.h"
#include "platform/sim/kernel32/kernel32_state.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/host_files.h"
#include "platform/sim/machine/host_io.h"

using winsim::Call;
namespace arg = winsim::arg;

namespace {

constexpr DWORD served_move_flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

// fsync of a host file or folder by its path; false with errno.
bool sync_path(const std::string& host_path, bool folder) { return winsim::host_io::sync_named(host_path, folder) == 0; }

std::string folder_of(const std::string& host_path) { return winsim::host_io::parent_folder(host_path); }

}  // namespace

extern "C" {

BOOL WINAPI MoveFileExA(LPCSTR existing_file_name, LPCSTR new_file_name, DWORD flags) {
    Call call("MoveFileExA", {arg::text(existing_file_name), arg::text(new_file_name), arg::hex(flags)});
    if (call.injected()) return call.fails_as_planned(FALSE);
    if (existing_file_name == nullptr || new_file_name == nullptr || (flags & ~served_move_flags) != 0)
        return call.fails(FALSE, ERROR_INVALID_PARAMETER);
    const winsim::ResolvedPath from = winsim::resolve_module_path(existing_file_name);
    if (!from.ok) return call.fails(FALSE, from.error);
    const winsim::ResolvedPath to = winsim::resolve_module_path(new_file_name);
    if (!to.ok) return call.fails(FALSE, to.error);

    winsim::Kernel32Lock kernel;
    const winsim::HostFile source = winsim::host_file(from);
    if (!source.exists) return call.fails(FALSE, winsim::missing_error(from));
    // The file is opened for deletion to be moved: every handle must share that.
    if (kernel->objects.open_without_delete_sharing(source.identity)) return call.fails(FALSE, ERROR_SHARING_VIOLATION);
    const winsim::HostFile target = winsim::host_file(to);
    const bool same_file = target.exists && target.identity == source.identity;
    if (target.exists && !same_file) {
        if ((flags & MOVEFILE_REPLACE_EXISTING) == 0) return call.fails(FALSE, ERROR_ALREADY_EXISTS);
        // Only a file replaces a file; a read-only one, one in use or a
        // mapped one cannot be replaced.
        if (source.directory || target.directory || !target.writable ||
            kernel->objects.open_without_delete_sharing(target.identity) || kernel->objects.mapped(target.identity))
            return call.fails(FALSE, ERROR_ACCESS_DENIED);
    }
    if (!to.exists && !to.missing_from_folder && !winsim::host_file(folder_of(to.host)).directory)
        return call.fails(FALSE, ERROR_PATH_NOT_FOUND);
    if (same_file && to.host == from.host) return call.returns(TRUE);

    if (!source.directory && !sync_path(from.host, false))
        return call.fails(FALSE, winsim::windows_error(errno, from.host));
    const bool replace = target.exists && !same_file;
    const int result = replace ? winsim::host_io::rename_replace(from.host, to.host)
                               : winsim::host_io::rename_no_replace(from.host, to.host);
    if (result != 0) {
        const int error = errno;
        if (error == EXDEV) return call.fails(FALSE, ERROR_NOT_SAME_DEVICE);
        return call.fails(FALSE, error == EEXIST ? ERROR_ALREADY_EXISTS : winsim::windows_error(error, to.host));
    }
    if ((flags & MOVEFILE_WRITE_THROUGH) != 0) {
        const std::string new_folder = folder_of(to.host), old_folder = folder_of(from.host);
        if (!sync_path(new_folder, true) || (old_folder != new_folder && !sync_path(old_folder, true)))
            return call.fails(FALSE, winsim::windows_error(errno, new_folder));
    }
    return call.returns(TRUE);
}

}  // extern "C"

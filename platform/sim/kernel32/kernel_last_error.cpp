// The thread's last error and its message text: GetLastError, SetLastError,
// FormatMessageA.
#include <cstdio>
#include <string>

#include "platform/sim/include/kernel32.h"
#include "platform/sim/machine/call.h"

namespace winsim {
namespace {

thread_local DWORD last_error = ERROR_SUCCESS;
thread_local std::string last_error_detail;

}  // namespace

void set_last_error(DWORD code, std::string detail) {
    last_error = code;
    last_error_detail = std::move(detail);
}

}  // namespace winsim

using winsim::Call;
namespace arg = winsim::arg;

extern "C" {

DWORD WINAPI GetLastError() {
    Call call("GetLastError", {}, winsim::Errors::none);
    return call.returns(winsim::last_error);
}

void WINAPI SetLastError(DWORD error) {
    Call call("SetLastError", {arg::number(error)}, winsim::Errors::none);
    winsim::set_last_error(error);
    call.returns_void();
}

DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD message_id, DWORD language_id, LPSTR buffer, DWORD size,
                            va_list*) {
    Call call("FormatMessageA", {arg::hex(flags), arg::handle(source), arg::number(message_id),
                                 arg::number(language_id), arg::number(size)});
    if (call.injected()) return call.fails_as_planned<DWORD>(0);
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr || size == 0)
        return call.fails<DWORD>(0, ERROR_INVALID_PARAMETER);
    const char* text = "Unknown error.";
    switch (message_id) {
        case ERROR_SUCCESS: text = "The operation completed successfully."; break;
        case ERROR_FILE_NOT_FOUND: text = "The system cannot find the file specified."; break;
        case ERROR_PATH_NOT_FOUND: text = "The system cannot find the path specified."; break;
        case ERROR_ACCESS_DENIED: text = "Access is denied."; break;
        case ERROR_INVALID_HANDLE: text = "The handle is invalid."; break;
        case ERROR_SHARING_VIOLATION:
            text = "The process cannot access the file because it is being used by another process.";
            break;
        case ERROR_FILE_EXISTS: text = "The file exists."; break;
        case ERROR_INVALID_PARAMETER: text = "The parameter is incorrect."; break;
        case ERROR_INSUFFICIENT_BUFFER: text = "The data area passed to a system call is too small."; break;
        case ERROR_INVALID_NAME: text = "The filename, directory name, or volume label syntax is incorrect."; break;
        case ERROR_MOD_NOT_FOUND: text = "The specified module could not be found."; break;
        case ERROR_PROC_NOT_FOUND: text = "The specified procedure could not be found."; break;
        case ERROR_DIR_NOT_EMPTY: text = "The directory is not empty."; break;
        case ERROR_ALREADY_EXISTS: text = "Cannot create a file when that file already exists."; break;
        case ERROR_BAD_EXE_FORMAT: text = "The module is not a valid library for this machine."; break;
        case ERROR_DIRECTORY: text = "The directory name is invalid."; break;
        case ERROR_RESOURCE_TYPE_NOT_FOUND: text = "The specified resource type cannot be found."; break;
        case ERROR_RESOURCE_NAME_NOT_FOUND: text = "The specified resource name cannot be found."; break;
    }
    std::string message = text;
    if (message_id == winsim::last_error && !winsim::last_error_detail.empty())
        message += " (" + winsim::last_error_detail + ")";
    const int written = std::snprintf(buffer, size, "%s", message.c_str());
    if (written < 0) return call.fails<DWORD>(0, ERROR_INVALID_PARAMETER);
    const auto length = static_cast<DWORD>(written < static_cast<int>(size) ? written : static_cast<int>(size) - 1);
    return call.returns(length, {arg::number(length), arg::text(buffer, size)});
}

}  // extern "C"

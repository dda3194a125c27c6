// Files by handle: CreateFileA, ReadFile, WriteFile, GetFileSize,
// FlushFileBuffers and CloseHandle (which also closes file mappings). Share modes are kept as
// Windows keeps them: a file opened again must share what the other handles
// do, and deletion waits for handles that do not share it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sim/include/kernel32.h"
#include "platform/sim/kernel32/kernel32_state.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/host_files.h"

using winsim::Call;
namespace arg = winsim::arg;

namespace {

// Transfers at `offset` when one is given (and leaves the file position
// after the bytes moved, as a synchronous handle does), else at the file
// position. Returns the bytes moved, or -1 with errno.
template <class Transfer>
ssize_t transfer(int descriptor, const OVERLAPPED* overlapped, DWORD count, Transfer move) {
    off_t position = -1;
    if (overlapped != nullptr) {
        position = static_cast<off_t>((static_cast<std::uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
        if (::lseek(descriptor, position, SEEK_SET) < 0) return -1;
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t moved = move(descriptor, done, count - done);
        if (moved < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (moved == 0) break;
        done += static_cast<std::size_t>(moved);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

extern "C" {

HANDLE WINAPI CreateFileA(LPCSTR path, DWORD access, DWORD share_mode, LPSECURITY_ATTRIBUTES, DWORD disposition,
                          DWORD flags_and_attributes, HANDLE) {
    Call call("CreateFileA", {arg::text(path), arg::hex(access), arg::hex(share_mode), arg::number(disposition),
                              arg::hex(flags_and_attributes)});
    if (call.injected()) return call.fails_as_planned(INVALID_HANDLE_VALUE);
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING)
        return call.fails(INVALID_HANDLE_VALUE, ERROR_INVALID_PARAMETER);
    const bool read = (access & GENERIC_READ) != 0, write = (access & GENERIC_WRITE) != 0;
    if (disposition == TRUNCATE_EXISTING && !write) return call.fails(INVALID_HANDLE_VALUE, ERROR_INVALID_PARAMETER);
    const winsim::ResolvedPath resolved = winsim::resolve_module_path(path);
    if (!resolved.ok) return call.fails(INVALID_HANDLE_VALUE, resolved.error);

    winsim::Kernel32Lock kernel;
    const winsim::HostFile existing = winsim::host_file(resolved);
    const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    if (existing.exists) {
        if (existing.directory) return call.fails(INVALID_HANDLE_VALUE, ERROR_ACCESS_DENIED);
        if (disposition == CREATE_NEW) return call.fails(INVALID_HANDLE_VALUE, ERROR_FILE_EXISTS);
        if ((write || truncates) && !existing.writable) return call.fails(INVALID_HANDLE_VALUE, ERROR_ACCESS_DENIED);
        if (!kernel->objects.sharing_allows(existing.identity, read, write, share_mode))
            return call.fails(INVALID_HANDLE_VALUE, ERROR_SHARING_VIOLATION);
        // Cutting a mapped file would pull the pages from under its views.
        if (truncates && kernel->objects.mapped(existing.identity))
            return call.fails(INVALID_HANDLE_VALUE, ERROR_USER_MAPPED_FILE);
    } else if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
        return call.fails(INVALID_HANDLE_VALUE, winsim::missing_error(resolved));
    }

    int flags = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    if (disposition == CREATE_NEW) flags |= O_CREAT | O_EXCL;
    if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) flags |= O_CREAT;
    if (truncates) flags |= O_TRUNC;
    const bool read_only_file = (flags_and_attributes & FILE_ATTRIBUTE_READONLY) != 0;
    const int descriptor = winsim::host_io::open(resolved.host, flags, read_only_file);
    if (descriptor < 0) {
        const int error = errno;
        return call.fails(INVALID_HANDLE_VALUE,
                          error == EEXIST ? ERROR_FILE_EXISTS : winsim::windows_error(error, resolved.host));
    }
    winsim::host_io::Status info;
    winsim::host_io::descriptor_status(descriptor, &info);
    winsim::OpenFile file;
    file.descriptor = descriptor;
    file.host_path = resolved.host;
    file.identity = info.identity;
    file.readable = read;
    file.writable = write;
    file.share_mode = share_mode;
    file.delete_on_close = (flags_and_attributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    HANDLE handle = kernel->objects.add(std::move(file));
    // As on Windows: these two tell whether the file was there before.
    const bool reopened = existing.exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    winsim::set_last_error(reopened ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return call.returns(handle);
}

BOOL WINAPI ReadFile(HANDLE handle, LPVOID buffer, DWORD bytes_to_read, LPDWORD bytes_read, LPOVERLAPPED overlapped) {
    Call call("ReadFile", {arg::handle(handle), arg::number(bytes_to_read)});
    if (bytes_read != nullptr) *bytes_read = 0;
    if (call.injected()) return call.fails_as_planned(FALSE);
    winsim::Kernel32Lock kernel;
    winsim::OpenFile* file = kernel->objects.file(handle);
    if (file == nullptr) return call.fails(FALSE, ERROR_INVALID_HANDLE);
    if (!file->readable) return call.fails(FALSE, ERROR_ACCESS_DENIED);
    if (buffer == nullptr && bytes_to_read != 0) return call.fails(FALSE, ERROR_NOACCESS);
    const ssize_t moved =
        transfer(file->descriptor, overlapped, bytes_to_read,
                 [&](int fd, std::size_t at, std::size_t n) { return ::read(fd, static_cast<char*>(buffer) + at, n); });
    if (moved < 0) return call.fails(FALSE, winsim::windows_error(errno, file->host_path));
    if (bytes_read != nullptr) *bytes_read = static_cast<DWORD>(moved);
    return call.returns(TRUE, {arg::number(TRUE), arg::literal(std::to_string(moved) + " bytes")});
}

BOOL WINAPI WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytes_to_write, LPDWORD bytes_written,
                      LPOVERLAPPED overlapped) {
    Call call("WriteFile", {arg::handle(handle), arg::number(bytes_to_write)});
    if (bytes_written != nullptr) *bytes_written = 0;
    if (call.injected()) return call.fails_as_planned(FALSE);
    winsim::Kernel32Lock kernel;
    winsim::OpenFile* file = kernel->objects.file(handle);
    if (file == nullptr) return call.fails(FALSE, ERROR_INVALID_HANDLE);
    if (!file->writable) return call.fails(FALSE, ERROR_ACCESS_DENIED);
    if (buffer == nullptr && bytes_to_write != 0) return call.fails(FALSE, ERROR_NOACCESS);
    const ssize_t moved = transfer(
        file->descriptor, overlapped, bytes_to_write,
        [&](int fd, std::size_t at, std::size_t n) { return ::write(fd, static_cast<const char*>(buffer) + at, n); });
    if (moved < 0) return call.fails(FALSE, winsim::windows_error(errno, file->host_path));
    if (bytes_written != nullptr) *bytes_written = static_cast<DWORD>(moved);
    return call.returns(TRUE, {arg::number(TRUE), arg::literal(std::to_string(moved) + " bytes")});
}

DWORD WINAPI GetFileSize(HANDLE handle, LPDWORD size_high) {
    Call call("GetFileSize", {arg::handle(handle)});
    if (call.injected()) return call.fails_as_planned<DWORD>(INVALID_FILE_SIZE);
    winsim::Kernel32Lock kernel;
    winsim::OpenFile* file = kernel->objects.file(handle);
    if (file == nullptr) return call.fails<DWORD>(INVALID_FILE_SIZE, ERROR_INVALID_HANDLE);
    winsim::host_io::Status info;
    if (!winsim::host_io::descriptor_status(file->descriptor, &info))
        return call.fails<DWORD>(INVALID_FILE_SIZE, winsim::windows_error(errno, file->host_path));
    const std::uint64_t size = info.size;
    if (size_high != nullptr) *size_high = static_cast<DWORD>(size >> 32);
    const auto low = static_cast<DWORD>(size & 0xFFFFFFFFu);
    // A size whose low half reads as INVALID_FILE_SIZE is told apart by the last error.
    if (low == INVALID_FILE_SIZE) winsim::set_last_error(ERROR_SUCCESS);
    return call.returns(low);
}

// What WriteFile passed on reaches the disk before it returns (fsync); the
// handle must have been opened for writing.
BOOL WINAPI FlushFileBuffers(HANDLE handle) {
    Call call("FlushFileBuffers", {arg::handle(handle)});
    if (call.injected()) return call.fails_as_planned(FALSE);
    winsim::Kernel32Lock kernel;
    winsim::OpenFile* file = kernel->objects.file(handle);
    if (file == nullptr) return call.fails(FALSE, ERROR_INVALID_HANDLE);
    if (!file->writable) return call.fails(FALSE, ERROR_ACCESS_DENIED);
    if (winsim::host_io::sync(file->descriptor) != 0) return call.fails(FALSE, winsim::windows_error(errno, file->host_path));
    return call.returns(TRUE);
}

BOOL WINAPI CloseHandle(HANDLE handle) {
    Call call("CloseHandle", {arg::handle(handle)});
    if (call.injected()) return call.fails_as_planned(FALSE);
    winsim::Kernel32Lock kernel;
    if (!kernel->objects.close(handle)) return call.fails(FALSE, ERROR_INVALID_HANDLE);
    return call.returns(TRUE);
}

}  // extern "C"

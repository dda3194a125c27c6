// File mappings over file handles, read-only or read-write, and their
// views. Left out: mappings backed by the paging file (no file handle),
// named mappings shared between processes, copy-on-write access, views at a
// given address.

#include <cerrno>

#include "platform/sim/include/kernel32.h"
#include "platform/sim/kernel32/kernel32_state.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/host_files.h"

using winsim::Call;
namespace arg = winsim::arg;

namespace {

// Views start on multiples of the allocation granularity.
constexpr std::uint64_t allocation_granularity = 0x10000;

}  // namespace

extern "C" {

HANDLE WINAPI CreateFileMappingA(HANDLE handle, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD size_high, DWORD size_low,
                                 LPCSTR name) {
    Call call("CreateFileMappingA",
              {arg::handle(handle), arg::hex(protect), arg::number(size_high), arg::number(size_low), arg::text(name)});
    if (call.injected()) return call.fails_as_planned<HANDLE>(nullptr);
    if (protect != PAGE_READONLY && protect != PAGE_READWRITE)
        return call.fails<HANDLE>(nullptr, ERROR_INVALID_PARAMETER);
    winsim::Kernel32Lock kernel;
    winsim::OpenFile* file = kernel->objects.file(handle);
    if (file == nullptr) return call.fails<HANDLE>(nullptr, ERROR_INVALID_HANDLE);
    const bool writable = protect == PAGE_READWRITE;
    if (!file->readable || (writable && !file->writable)) return call.fails<HANDLE>(nullptr, ERROR_ACCESS_DENIED);
    winsim::host_io::Status info;
    if (!winsim::host_io::descriptor_status(file->descriptor, &info))
        return call.fails<HANDLE>(nullptr, winsim::windows_error(errno, file->host_path));
    const std::uint64_t file_size = info.size;
    std::uint64_t size = (static_cast<std::uint64_t>(size_high) << 32) | size_low;
    if (size == 0) size = file_size;
    if (size == 0) return call.fails<HANDLE>(nullptr, ERROR_FILE_INVALID);
    if (size > file_size) {
        // A writable mapping grows its file; a read-only one cannot.
        if (!writable) return call.fails<HANDLE>(nullptr, ERROR_NOT_ENOUGH_MEMORY);
        if (winsim::host_io::resize(file->descriptor, size) != 0)
            return call.fails<HANDLE>(nullptr, winsim::windows_error(errno, file->host_path));
    }
    winsim::FileMapping mapping;
    mapping.descriptor = winsim::host_io::duplicate(file->descriptor);
    if (mapping.descriptor < 0) return call.fails<HANDLE>(nullptr, winsim::windows_error(errno, file->host_path));
    mapping.identity = file->identity;
    mapping.size = size;
    mapping.writable = writable;
    winsim::set_last_error(ERROR_SUCCESS);
    return call.returns(kernel->objects.add(std::move(mapping)));
}

LPVOID WINAPI MapViewOfFile(HANDLE handle, DWORD access, DWORD offset_high, DWORD offset_low, DWORD bytes) {
    Call call("MapViewOfFile", {arg::handle(handle), arg::hex(access), arg::number(offset_high),
                                arg::number(offset_low), arg::number(bytes)});
    if (call.injected()) return call.fails_as_planned<LPVOID>(nullptr);
    winsim::Kernel32Lock kernel;
    winsim::FileMapping* mapping = kernel->objects.mapping(handle);
    if (mapping == nullptr) return call.fails<LPVOID>(nullptr, ERROR_INVALID_HANDLE);
    const bool write = (access & FILE_MAP_WRITE) != 0;
    if ((access & (FILE_MAP_READ | FILE_MAP_WRITE)) == 0) return call.fails<LPVOID>(nullptr, ERROR_INVALID_PARAMETER);
    if (write && !mapping->writable) return call.fails<LPVOID>(nullptr, ERROR_ACCESS_DENIED);
    const std::uint64_t offset = (static_cast<std::uint64_t>(offset_high) << 32) | offset_low;
    if (offset % allocation_granularity != 0) return call.fails<LPVOID>(nullptr, ERROR_MAPPED_ALIGNMENT);
    if (offset >= mapping->size || bytes > mapping->size - offset)
        return call.fails<LPVOID>(nullptr, ERROR_ACCESS_DENIED);
    const std::uint64_t length = bytes != 0 ? bytes : mapping->size - offset;
    if (length > SIZE_MAX) return call.fails<LPVOID>(nullptr, ERROR_NOT_ENOUGH_MEMORY);
    void* address =
        winsim::host_io::map_view(mapping->descriptor, offset, static_cast<std::size_t>(length), write);
    if (address == nullptr) return call.fails<LPVOID>(nullptr, ERROR_NOT_ENOUGH_MEMORY);
    kernel->objects.add_view(address, {static_cast<std::size_t>(length), mapping->identity, true});
    return call.returns(address);
}

BOOL WINAPI UnmapViewOfFile(LPCVOID address) {
    Call call("UnmapViewOfFile", {arg::handle(address)});
    if (call.injected()) return call.fails_as_planned(FALSE);
    winsim::Kernel32Lock kernel;
    winsim::MappedView view;
    if (!kernel->objects.take_view(address, &view)) return call.fails(FALSE, ERROR_INVALID_ADDRESS);
    winsim::host_io::unmap_view(const_cast<void*>(address), view.length);
    return call.returns(TRUE);
}

}  // extern "C"

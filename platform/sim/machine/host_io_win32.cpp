// The host's file system on Windows (the Windows host, under Wine in the
// tests): the kernel's wide functions, with paths turned from UTF-8 at this
// edge. This file alone sees the real Windows headers; the simulated layer
// around it declares the same names for its own functions.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "platform/sim/machine/host_io.h"

#include "platform/sim/machine/folder_changes.h"

namespace winsim::host_io {
namespace {

// Converts in two calls, the first only to learn the length. The size is passed explicitly, so no
// terminating NUL is counted in the result. A length of 0 is an error to MultiByteToWideChar,
// hence the early return for empty text; a failed conversion also yields an empty string.
std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return text;
}

// UTF-8, with '/' between names.
std::string generic(const wchar_t* text, std::size_t count) {
    if (count == 0) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(count), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(count), out.data(), length, nullptr, nullptr);
    // Replacing byte by byte after the conversion cannot damage a name: every byte of a multi-byte
    // UTF-8 character is 0x80 or above, so only a real backslash matches.
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

// Chosen to fit windows_error in host_files.cpp, which turns these values back:
// ERROR_SHARING_VIOLATION goes out as EBUSY and returns as ERROR_SHARING_VIOLATION.
// ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND both collapse into ENOENT, and missing_error tells
// them apart again by the parent folder. Codes not listed become EINVAL.
int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
        case ERROR_INVALID_DRIVE: return ENOENT;
        case ERROR_ACCESS_DENIED: return EACCES;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE: return EBUSY;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_INVALID_HANDLE: return EBADF;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        default: return EINVAL;
    }
}

// The system's error of the call that just failed, in errno.
int failed() {
    // Must run before any other system call, which could overwrite the last error. The -1 lets
    // callers write `call ? 0 : failed()`.
    errno = errno_of(GetLastError());
    return -1;
}

// The same for functions that report failure as false.
bool status_failed() {
    failed();
    return false;
}

void fill(const BY_HANDLE_FILE_INFORMATION& information, Status* out) {
    out->directory = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    out->regular = !out->directory && (information.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
    out->writable = (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
    // The size comes in two 32-bit halves; the cast before the shift keeps the high one. High 1
    // and low 5 give 4294967301.
    out->size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    // A FILETIME counts steps of 100 ns from 1601, so the product is in ns from 1601, not from
    // 1970 as on Linux. file_clock_ns uses the same scale, so the two can be compared.
    out->modified_ns = ((static_cast<std::uint64_t>(information.ftLastWriteTime.dwHighDateTime) << 32) |
                        information.ftLastWriteTime.dwLowDateTime) *
                       100;
    // A file index is unique only within its volume, so the volume's serial number takes the place
    // of the device.
    out->identity = {information.dwVolumeSerialNumber,
                     (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

// The longest path the wide functions take.
constexpr DWORD long_path = 32768;

// Without FILE_SHARE_DELETE, a file held open here could not be renamed or removed by another
// call.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The descriptor still owns the handle, so callers must not close it. A bad descriptor gives -1,
// which is INVALID_HANDLE_VALUE.
HANDLE os_handle(int descriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); }

}  // namespace

// FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. Links are followed because
// the flag for opening a reparse point itself is not given.
bool status(const std::string& path, Status* out) {
    // Opened for no access, which every file and folder allows.
    HANDLE file = CreateFileW(wide(path).c_str(), 0, share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return status_failed();
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    // Taken before CloseHandle, which may change the last error.
    const int error = known ? 0 : errno_of(GetLastError());
    CloseHandle(file);
    if (!known) {
        errno = error;
        return false;
    }
    fill(information, out);
    return true;
}

bool descriptor_status(int descriptor, Status* out) {
    BY_HANDLE_FILE_INFORMATION information;
    HANDLE file = os_handle(descriptor);
    if (file == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    if (!GetFileInformationByHandle(file, &information)) return status_failed();
    fill(information, out);
    return true;
}

// The attributes are those of a link itself, not of its target, so a link that leads nowhere
// counts as existing here while status fails on it.
bool name_exists(const std::string& path) { return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::optional<std::vector<std::string>> folder_names(const std::string& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide(join(folder, "*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        // No match for "*" means a folder with nothing to list, such as an empty drive root, which
        // has no "." entry. That is an empty result, not a failure.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<std::string>{};
        return std::nullopt;
    }
    std::vector<std::string> names;
    do {
        const std::string name = generic(found.cFileName, wcslen(found.cFileName));
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// Built on folder_names, so a string is made for each name before it is copied into the text. The
// text then holds only names and their NULs, with no host records between them.
bool list_folder(const std::string& folder, FolderNames* names) {
    names->clear();
    const std::optional<std::vector<std::string>> listed = folder_names(folder);
    if (!listed) return false;
    for (const std::string& name : *listed) {
        // FolderNames keeps each start as a 32-bit offset, so the text, with this name and its
        // NUL, must stay within UINT32_MAX. Past that the listing is dropped whole rather than
        // returned in part.
        if (names->text.size() + name.size() + 1 > UINT32_MAX) {
            names->clear();
            errno = EOVERFLOW;
            return false;
        }
        names->add(name);
    }
    return true;
}

// In the unit and from the starting point that fill gives modified_ns.
std::uint64_t file_clock_ns() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return ((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime) * 100;
}

// Translates the POSIX flags into an access and a disposition. O_RDWR | O_CREAT | O_TRUNC becomes
// GENERIC_READ | GENERIC_WRITE with CREATE_ALWAYS; adding O_EXCL makes it CREATE_NEW, since O_EXCL
// is tested first. TRUNCATE_EXISTING needs write access, so O_TRUNC with O_RDONLY fails.
// read_only_file matters when the file is created, not when an existing one is merely opened.
int open(const std::string& path, int flags, bool read_only_file) {
    const int access_mode = flags & (O_RDONLY | O_WRONLY | O_RDWR);
    const DWORD access = access_mode == O_RDWR     ? GENERIC_READ | GENERIC_WRITE
                         : access_mode == O_WRONLY ? GENERIC_WRITE
                                                   : GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    if ((flags & O_CREAT) != 0)
        disposition = (flags & O_EXCL) != 0 ? CREATE_NEW : (flags & O_TRUNC) != 0 ? CREATE_ALWAYS : OPEN_ALWAYS;
    else if ((flags & O_TRUNC) != 0)
        disposition = TRUNCATE_EXISTING;
    SECURITY_ATTRIBUTES not_inherited{sizeof not_inherited, nullptr, FALSE};
    HANDLE file = CreateFileW(wide(path).c_str(), access, share_all, &not_inherited, disposition,
                              read_only_file ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL, nullptr);
    if ((flags & O_CREAT) != 0) {
        // Kept across noted, so that failed() below still reports the error of CreateFileW.
        const DWORD error = GetLastError();
        noted(path);
        SetLastError(error);
    }
    if (file == INVALID_HANDLE_VALUE) return failed();
    // No _O_TEXT: the descriptor moves bytes as they are.
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), flags & (O_APPEND | O_RDONLY));
    // On success the descriptor owns the handle and close releases both. On failure nobody else
    // does, so it is closed here.
    if (descriptor < 0) {
        CloseHandle(file);
        errno = EMFILE;
        return -1;
    }
    // Starts the position at the end; O_APPEND given to _open_osfhandle covers the C runtime's
    // later writes.
    if ((flags & O_APPEND) != 0) SetFilePointer(file, 0, nullptr, FILE_END);
    return descriptor;
}

int duplicate(int descriptor) { return _dup(descriptor); }

int close(int descriptor) { return _close(descriptor); }

long long read_at(int descriptor, void* buffer, std::size_t count, std::uint64_t offset) {
    HANDLE file = os_handle(descriptor);
    // On a handle opened for synchronous use, the OVERLAPPED only names the offset and ReadFile
    // still waits for the data. Offset 0x100000010 is split into OffsetHigh 1 and Offset 0x10.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(file, buffer, static_cast<DWORD>(count), &got, &at)) {
        // Reading at or past the end is an error to the kernel when an offset is given; here it is
        // 0 bytes, as pread has it.
        if (GetLastError() == ERROR_HANDLE_EOF) return 0;
        return failed();
    }
    return got;
}

// _chsize_s returns the errno value itself, so it is stored and turned into -1. A file that grows
// is filled with zero bytes.
int resize(int descriptor, std::uint64_t size) {
    const errno_t error = _chsize_s(descriptor, static_cast<long long>(size));
    if (error == 0) return 0;
    errno = error;
    return -1;
}

int make_folder(const std::string& path) {
    // failed() is evaluated as an argument, before noted runs, so it reads the error of
    // CreateDirectoryW. The removals and renames below rely on the same order.
    return noted(path, CreateDirectoryW(wide(path).c_str(), nullptr) ? 0 : failed());
}

int remove_folder(const std::string& path) {
    return noted(path, RemoveDirectoryW(wide(path).c_str()) ? 0 : failed());
}

int remove_file(const std::string& path) {
    return noted(path, DeleteFileW(wide(path).c_str()) ? 0 : failed());
}

// With no flags an existing `to` makes the move fail with ERROR_ALREADY_EXISTS, which becomes
// EEXIST.
int rename_no_replace(const std::string& from, const std::string& to) {
    return noted(from, to, MoveFileExW(wide(from).c_str(), wide(to).c_str(), 0) ? 0 : failed());
}

// MOVEFILE_COPY_ALLOWED is left out, so a move to another volume fails with EXDEV instead of
// becoming a copy and a delete. MOVEFILE_WRITE_THROUGH is what sync_named counts on when it does
// nothing for a folder.
int rename_replace(const std::string& from, const std::string& to) {
    return noted(from, to,
                 MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                     ? 0
                     : failed());
}

int sync(int descriptor) { return FlushFileBuffers(os_handle(descriptor)) ? 0 : failed(); }

int sync_named(const std::string& path, bool folder) {
    // A folder is not opened to be flushed here: the move that changed it
    // wrote through.
    if (folder) return 0;
    // FlushFileBuffers needs a handle with write access, though nothing is written.
    HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return failed();
    const bool flushed = FlushFileBuffers(file);
    // Reads the error of the flush, so it must come before CloseHandle.
    const int result = flushed ? 0 : failed();
    CloseHandle(file);
    return result;
}

// The size 0, 0 makes the mapping as large as the file is now, so an empty file cannot be mapped
// and a view cannot reach past the end. Both cases return null. A writable view needs a descriptor
// opened for reading and writing.
void* map_view(int descriptor, std::uint64_t offset, std::size_t length, bool write) {
    HANDLE mapping = CreateFileMappingW(os_handle(descriptor), nullptr, write ? PAGE_READWRITE : PAGE_READONLY, 0, 0,
                                        nullptr);
    if (mapping == nullptr) return nullptr;
    void* view = MapViewOfFile(mapping, write ? FILE_MAP_WRITE : FILE_MAP_READ, static_cast<DWORD>(offset >> 32),
                               static_cast<DWORD>(offset), length);
    // The view keeps the mapping while it lasts.
    CloseHandle(mapping);
    return view;
}

// The system releases the whole view from its base, so `address` must be the one map_view returned
// and the length is not needed.
void unmap_view(void* address, std::size_t) { UnmapViewOfFile(address); }

bool is_root(const std::string& folder) { return folder.size() == 3 && folder[1] == ':' && folder[2] == '/'; }

// "Z:/work/x" gives "Z:/work", and "Z:/work" gives "Z:/", where the slash at place 2 is kept. A
// root is its own parent, so a walk upwards must stop at is_root.
std::string parent_folder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return path;
    return slash <= 2 ? path.substr(0, slash + 1) : path.substr(0, slash);
}

std::string join(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Works on the text alone: "." and ".." are taken out and a relative path starts from the current
// folder, whether or not the name exists.
std::string absolute(const std::string& path) {
    const std::wstring given = wide(path);
    std::wstring full(long_path, L'\0');
    const DWORD length = GetFullPathNameW(given.c_str(), long_path, full.data(), nullptr);
    // When the buffer is too small the call returns the size it needs, so a length of long_path or
    // more is a failure too; the path then goes back as it came.
    if (length == 0 || length >= long_path) return path;
    std::string out = generic(full.data(), length);
    // "Z:/work/x/" names the folder "Z:/work/x"; a drive's root keeps its slash.
    while (out.size() > 3 && out.back() == '/') out.pop_back();
    return out;
}

std::optional<std::string> canonical_folder(const std::string& path) {
    const std::string folder = absolute(path);
    Status info;
    if (!status(folder, &info) || !info.directory) return std::nullopt;
    return folder;
}

std::string current_folder() {
    std::wstring here(long_path, L'\0');
    const DWORD length = GetCurrentDirectoryW(long_path, here.data());
    return length == 0 || length >= long_path ? std::string("C:/") : absolute(generic(here.data(), length));
}

std::string temporary_folder() {
    wchar_t temp[MAX_PATH + 2];
    // The system ends this path with a backslash, which absolute removes: "C:\Temp\" becomes
    // "C:/Temp". A path too long for the buffer falls back to the current folder.
    const DWORD length = GetTempPathW(sizeof temp / sizeof temp[0], temp);
    return length == 0 || length >= sizeof temp / sizeof temp[0] ? current_folder() : absolute(generic(temp, length));
}

// A null module stands for the program itself, which program_path uses. A path cut short returns
// the full buffer size, so it is taken as a failure and gives an empty string.
std::string module_path(const void* module) {
    std::wstring path(long_path, L'\0');
    const DWORD length =
        GetModuleFileNameW(static_cast<HMODULE>(const_cast<void*>(module)), path.data(), long_path);
    return length == 0 || length >= long_path ? std::string() : generic(path.data(), length);
}

std::string program_path() {
    const std::string path = module_path(nullptr);
    return path.empty() ? std::string("C:/") : path;
}

void* system_function(const char* library, const char* name) {
    HMODULE module = GetModuleHandleA(library);
    // Loaded only if it is not there yet, and never freed, so the function pointer handed out
    // stays valid.
    if (module == nullptr) module = LoadLibraryA(library);
    return module != nullptr ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
}

unsigned long last_system_error() { return GetLastError(); }

// Some system functions set the last error only when they fail; clearing it first lets a caller
// tell a valid zero result from an error.
void clear_system_error() { SetLastError(ERROR_SUCCESS); }

void* module_at(const void* address) {
    HMODULE module = nullptr;
    // FROM_ADDRESS makes the call read its second argument as an address instead of a name.
    // UNCHANGED_REFCOUNT means the handle is only borrowed: the caller must not free it, and it
    // does not keep the module loaded.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return nullptr;
    return module;
}

}  // namespace winsim::host_io

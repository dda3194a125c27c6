// The host's file system on Linux: the POSIX calls.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/sim/machine/host_io.h"

#include "platform/sim/machine/folder_changes.h"

namespace winsim::host_io {
namespace {

void fill(const struct stat& info, Status* out) {
    out->directory = S_ISDIR(info.st_mode);
    out->regular = S_ISREG(info.st_mode);
    out->writable = (info.st_mode & S_IWUSR) != 0;
    out->size = static_cast<std::uint64_t>(info.st_size);
    out->modified_ns = static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1'000'000'000ULL +
                       static_cast<std::uint64_t>(info.st_mtim.tv_nsec);
    out->identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}


// A record of getdents64: d_ino (8 bytes), d_off (8), d_reclen (2), d_type
// (1), then the name and its NUL, the whole padded to a multiple of 8 bytes.
constexpr std::size_t record_length_at = 16;
constexpr std::size_t record_name_at = 19;
// The shortest record: the header, a name of one byte and its NUL, padded.
constexpr std::size_t shortest_record = 24;
// A listing's first text (what readdir reads at a time, so that a folder
// takes no more calls than readdir makes), and the room it keeps for the
// next call: more than the record of a name of the longest (255 bytes) takes.
constexpr std::size_t first_listing_room = 32768;
constexpr std::size_t least_listing_room = 1024;

// The bytes of a word that are zero, each as its top bit (the lowest one
// exactly: only a zero byte borrows from the byte above it).
constexpr std::uint32_t zero_bytes(std::uint32_t word) { return (word - 0x01010101U) & ~word & 0x80808080U; }

// Places the names the records in text[from, to) hold, less "." and "..";
// false when a record does not fit there or holds no NUL. A name's NUL is
// in the last 8 bytes of its record (the padding is less than 8 bytes) and
// at or after the name's start: the first zero byte from there ends the
// name. Every read stays inside the record.
bool place_names(const char* text, std::size_t from, std::size_t to, FolderNames* names) {
    // Written through pointers into room for the most records the bytes
    // can hold, then cut to those written.
    const std::size_t before = names->count();
    names->starts.resize(before + (to - from) / shortest_record);
    names->lengths.resize(names->starts.size());
    std::uint32_t* start = names->starts.data() + before;
    char* length_byte = names->lengths.data() + before;
    bool whole = true;
    for (std::size_t at = from; at < to;) {
        if (to - at < shortest_record) {
            whole = false;
            break;
        }
        std::uint16_t record_length;
        std::memcpy(&record_length, text + at + record_length_at, sizeof record_length);
        if (record_length < shortest_record || record_length > to - at) {
            whole = false;
            break;
        }
        const std::size_t tail = at + record_length - 8;
        std::uint32_t low, high;
        std::memcpy(&low, text + tail, sizeof low);
        std::memcpy(&high, text + tail + 4, sizeof high);
        const std::size_t name = at + record_name_at;
        // The header's bytes in the word (a record of 24 bytes) are no NUL.
        if (tail < name) low |= (1U << (8 * (name - tail))) - 1;
        std::size_t end = tail;
        if (const std::uint32_t zeros = zero_bytes(low); zeros != 0) {
            end += static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
        } else if (const std::uint32_t later = zero_bytes(high); later != 0) {
            end += 4 + static_cast<std::size_t>(std::countr_zero(later)) / 8;
        } else {
            whole = false;
            break;
        }
        const std::size_t length = end - name;
        at += record_length;
        if (length <= 2 && text[name] == '.' && (length == 1 || text[name + 1] == '.')) continue;
        *start++ = static_cast<std::uint32_t>(name);
        *length_byte++ = FolderNames::length_byte(length);
    }
    const std::size_t count = static_cast<std::size_t>(start - names->starts.data());
    names->starts.resize(count);
    names->lengths.resize(count);
    return whole;
}

}  // namespace

bool status(const std::string& path, Status* out) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return false;
    fill(info, out);
    return true;
}

bool descriptor_status(int descriptor, Status* out) {
    struct stat info;
    if (::fstat(descriptor, &info) != 0) return false;
    fill(info, out);
    return true;
}

bool name_exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

std::optional<std::vector<std::string>> folder_names(const std::string& folder) {
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(directory);
    return names;
}

bool list_folder(const std::string& folder, FolderNames* names) {
    names->clear();
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    // The kernel's records are read into one text grown by doubling, and
    // the names placed in the same walk: nothing is copied name by name.
    std::string& text = names->text;
    std::size_t used = 0;
    text.resize(std::max<std::size_t>(first_listing_room, text.capacity()));
    bool listed = true;
    for (;;) {
        if (text.size() - used < least_listing_room) text.resize(2 * text.size());
        const ssize_t got = ::getdents64(descriptor, text.data() + used, text.size() - used);
        if (got == 0) break;
        if (got < 0 || used + static_cast<std::size_t>(got) > UINT32_MAX) {
            if (got >= 0) errno = EOVERFLOW;
            listed = false;
            break;
        }
        if (!place_names(text.data(), used, used + static_cast<std::size_t>(got), names)) {
            errno = EIO;
            listed = false;
            break;
        }
        used += static_cast<std::size_t>(got);
    }
    const int error = errno;
    ::close(descriptor);
    errno = error;
    text.resize(used);
    if (!listed) names->clear();
    return listed;
}

std::uint64_t file_clock_ns() {
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000ULL + static_cast<std::uint64_t>(now.tv_nsec);
}

int open(const std::string& path, int flags, bool read_only_file) {
    const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC, read_only_file ? 0444 : 0666);
    if ((flags & O_CREAT) != 0) noted(path);
    return descriptor;
}

int duplicate(int descriptor) { return ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0); }

int close(int descriptor) { return ::close(descriptor); }

long long read_at(int descriptor, void* buffer, std::size_t count, std::uint64_t offset) {
    return ::pread(descriptor, buffer, count, static_cast<off_t>(offset));
}

int resize(int descriptor, std::uint64_t size) { return ::ftruncate(descriptor, static_cast<off_t>(size)); }

int make_folder(const std::string& path) {
    return noted(path, ::mkdir(path.c_str(), 0777));
}

int remove_folder(const std::string& path) {
    return noted(path, ::rmdir(path.c_str()));
}

int remove_file(const std::string& path) {
    return noted(path, ::unlink(path.c_str()));
}

int rename_no_replace(const std::string& from, const std::string& to) {
    int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    // A file system without the flag: the caller has made sure `to` is free.
    if (result != 0 && errno == EINVAL) result = ::rename(from.c_str(), to.c_str());
    return noted(from, to, result);
}

int rename_replace(const std::string& from, const std::string& to) {
    return noted(from, to, ::rename(from.c_str(), to.c_str()));
}

int sync(int descriptor) { return ::fsync(descriptor); }

int sync_named(const std::string& path, bool folder) {
    const int descriptor = ::open(path.c_str(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return -1;
    const int result = ::fsync(descriptor);
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return result;
}

void* map_view(int descriptor, std::uint64_t offset, std::size_t length, bool write) {
    void* address = ::mmap(nullptr, length, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, descriptor,
                           static_cast<off_t>(offset));
    return address == MAP_FAILED ? nullptr : address;
}

void unmap_view(void* address, std::size_t length) { ::munmap(address, length); }

bool is_root(const std::string& folder) { return folder == "/"; }

std::string parent_folder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

std::string join(const std::string& folder, const std::string& name) {
    return is_root(folder) ? folder + name : folder + "/" + name;
}

std::optional<std::string> canonical_folder(const std::string& path) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(path, error);
    if (error || !std::filesystem::is_directory(folder, error)) return std::nullopt;
    return folder.string();
}

std::string absolute(const std::string& path) {
    std::error_code error;
    std::string normal = std::filesystem::absolute(path, error).lexically_normal().string();
    return error ? path : normal;
}

std::string current_folder() {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return error ? "/" : here.string();
}

std::string temporary_folder() {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    return error ? "/tmp" : temp.string();
}

std::string program_path() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string("/");
}

void* system_function(const char*, const char*) { return nullptr; }

unsigned long last_system_error() { return 0; }

void clear_system_error() {}

void* module_at(const void*) { return nullptr; }

std::string module_path(const void*) { return {}; }

}  // namespace winsim::host_io

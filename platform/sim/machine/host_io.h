// The host's file system as the simulated layer uses it, the same on both
// hosts the layer is built for: the Linux host (POSIX calls) and the Windows
// host (the C runtime's wide functions and the kernel's own, under Wine in the
// tests). Host paths are UTF-8 with '/' between names: "/work/x" on Linux,
// "Z:/work/x" on Windows. Errors come back in errno, as POSIX gives them.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winsim::host_io {

// Which host file a name or descriptor leads to, so that files opened under
// different names are still one file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct Status {
    bool directory = false;
    bool regular = false;   // a file of data: no folder, device or pipe
    bool writable = false;  // the owner may write it
    std::uint64_t size = 0;
    std::uint64_t modified_ns = 0;  // the last change of its data (a folder's: of its names), in ns of the host's clock
    FileIdentity identity;
};


// Follows links; false with errno when the name leads nowhere.
bool status(const std::string& path, Status* out);
bool descriptor_status(int descriptor, Status* out);
// The name itself exists (a link that leads nowhere too).
bool name_exists(const std::string& path);
// The names in a folder, without "." and ".."; nothing when it cannot be read.
std::optional<std::vector<std::string>> folder_names(const std::string& folder);
// A folder's names as one text and the place of each name in it, in the
// host's order, so that a large folder is listed without a string for each
// name. Each name is followed by a NUL; the text may hold other bytes between
// the names (the host's own records), so a name is read only at its place.
struct FolderNames {
    std::string text;
    // Where each name starts in text, and for each a byte of its length
    // (255 for 255 and longer, ended by its NUL), so that the names of a
    // length are found by memchr over these bytes.
    std::vector<std::uint32_t> starts;
    std::string lengths;

    static char length_byte(std::size_t length) { return static_cast<char>(length < 255 ? length : 255); }
    std::size_t count() const { return starts.size(); }
    std::string_view name(std::size_t place) const {
        const char* start = text.data() + starts[place];
        const auto length = static_cast<unsigned char>(lengths[place]);
        return {start, length < 255 ? length : std::strlen(start)};
    }
    // `name` after the last, as the text's last bytes.
    void add(std::string_view name) {
        starts.push_back(static_cast<std::uint32_t>(text.size()));
        text.append(name).push_back('\0');
        lengths.push_back(length_byte(name.size()));
    }
    void remove(std::size_t place) {
        starts.erase(starts.begin() + static_cast<std::ptrdiff_t>(place));
        lengths.erase(place, 1);
    }
    void clear() {
        text.clear();
        starts.clear();
        lengths.clear();
    }
};
// The names in `folder`, without "." and "..", in place of those `names`
// held; none, and false with errno, when the folder cannot be read.
bool list_folder(const std::string& folder, FolderNames* names);
// The host's clock as file times read it (Status::modified_ns).
std::uint64_t file_clock_ns();

// open(2) flags (O_RDONLY ... O_TRUNC, O_APPEND); the descriptor is not
// inherited by child processes and moves bytes as they are (no text mode).
// On Windows the file is shared for reading, writing and deletion, as a
// POSIX file is: the simulated kernel keeps the Windows rules itself.
int open(const std::string& path, int flags, bool read_only_file = false);
int duplicate(int descriptor);
int close(int descriptor);
// Reads at `offset` up to `count` bytes; the bytes read, or -1 with errno.
long long read_at(int descriptor, void* buffer, std::size_t count, std::uint64_t offset);
int resize(int descriptor, std::uint64_t size);

int make_folder(const std::string& path);
int remove_folder(const std::string& path);
int remove_file(const std::string& path);
// Fails with EEXIST when `to` exists.
int rename_no_replace(const std::string& from, const std::string& to);
// `to`, if it is there, replaced by `from` in one step: the name holds one
// file or the other at every moment. EXDEV between host file systems.
int rename_replace(const std::string& from, const std::string& to);
// The file's data on the disk (fsync).
int sync(int descriptor);
// The same by name; for a folder, its entries (a no-op where the host's
// folders cannot be synced by themselves: its rename writes through).
int sync_named(const std::string& path, bool folder);

// A view of `length` bytes of the file at `offset` (a multiple of the
// allocation granularity), shared with the file; null when it cannot be made.
void* map_view(int descriptor, std::uint64_t offset, std::size_t length, bool write);
void unmap_view(void* address, std::size_t length);

// The root of the host's file system a path starts from: "/" on Linux,
// "X:/" on Windows.
bool is_root(const std::string& folder);
// The folder that holds `path` ("/" or "X:/" for a name in the root).
std::string parent_folder(const std::string& path);
// `name` in `folder`.
std::string join(const std::string& folder, const std::string& name);
// The folder's absolute path with links resolved; nothing when it is no folder.
std::optional<std::string> canonical_folder(const std::string& path);
// An absolute host path in the form above: '/' between names, UTF-8.
std::string absolute(const std::string& path);
std::string current_folder();
std::string temporary_folder();
// The host path of the program itself, and of a module the host's own
// loader loaded (Windows host).
std::string program_path();
std::string module_path(const void* module);
// The Windows host's own system: a function of a system DLL ("user32.dll")
// by its name, for what the layer journals but leaves to the system (the
// window manager, a module's resources), and the thread's last error as the
// system set it. Null and 0 on Linux.
void* system_function(const char* library, const char* name);
unsigned long last_system_error();
void clear_system_error();
// The host's loader: the loaded image that holds `address` (its module
// handle), or null. Only the Windows host has one the layer asks.
void* module_at(const void* address);

}  // namespace winsim::host_io

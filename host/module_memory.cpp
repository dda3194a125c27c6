#include "host/module_memory.h"

#include <algorithm>

#if defined(_WIN32)
#include "platform/windows_api.h"
#else
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#endif

namespace host {

#if defined(_WIN32)

MemoryMap MemoryMap::of_process() { return MemoryMap(); }

namespace {

// PAGE_GUARD is a modifier set beside an ordinary protection, so it is tested first. Copy-on-write
// pages count as writable; execute-only pages fall through to none.
MemoryAccess access_of(const MEMORY_BASIC_INFORMATION& info) {
    if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0) return MemoryAccess::none;
    const DWORD writable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    const DWORD readable = writable | PAGE_READONLY | PAGE_EXECUTE_READ;
    if ((info.Protect & writable) != 0) return MemoryAccess::read_write;
    if ((info.Protect & readable) != 0) return MemoryAccess::read;
    return MemoryAccess::none;
}

}  // namespace

MemoryAccess MemoryMap::access(Address address, std::size_t bytes) const {
    const std::uint64_t end = static_cast<std::uint64_t>(address) + bytes;
    if (bytes == 0) return MemoryAccess::read_write;
    // The sum is 64 bits wide so that it cannot wrap: 0x1000 bytes at 0xFFFFF000 end at exactly
    // 0x100000000 and pass, one byte more is refused.
    if (end > 0x100000000ULL) return MemoryAccess::none;
    MemoryAccess least = MemoryAccess::read_write;
    std::uint64_t at = address;
    while (at < end) {
        MEMORY_BASIC_INFORMATION info{};
        if (VirtualQuery(pointer_to<const void>(static_cast<Address>(at)), &info, sizeof info) == 0)
            return MemoryAccess::none;
        // std::min relies on MemoryAccess being declared in rising order.
        least = std::min(least, access_of(info));
        if (least == MemoryAccess::none) return least;
        const std::uint64_t region_end =
            static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(info.BaseAddress)) + info.RegionSize;
        if (region_end <= at) return MemoryAccess::none;
        at = region_end;
    }
    return least;
}

#else

namespace {

// The whole of /proc/self/maps, read in large pieces: the kernel makes the
// text as it is read, so its size is only known at its end.
std::string process_maps_text() {
    std::string text;
    const int descriptor = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return text;
    constexpr std::size_t piece = 64 * 1024;
    for (;;) {
        const std::size_t used = text.size();
        text.resize(used + piece);
        const ssize_t got = ::read(descriptor, text.data() + used, piece);
        if (got < 0 && errno == EINTR) {
            text.resize(used);
            continue;
        }
        text.resize(used + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got <= 0) break;
    }
    ::close(descriptor);
    return text;
}

// A hexadecimal number at `at`, which moves past it; false when none is there
// or it does not fit 64 bits.
bool hex_number(std::string_view text, std::size_t& at, std::uint64_t& value) {
    value = 0;
    const std::size_t first = at;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) break;
        if (at - first >= 16) return false;
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return at > first;
}


// PROCMAP_QUERY of linux/fs.h (Linux 6.11), declared here for the C library
// headers that predate it: the region that holds an address, its protection.
struct ProcmapQuery {
    std::uint64_t size;
    std::uint64_t query_flags;
    std::uint64_t query_addr;
    std::uint64_t vma_start;
    std::uint64_t vma_end;
    std::uint64_t vma_flags;
    std::uint64_t vma_page_size;
    std::uint64_t vma_offset;
    std::uint64_t inode;
    std::uint32_t dev_major;
    std::uint32_t dev_minor;
    std::uint32_t vma_name_size;
    std::uint32_t build_id_size;
    std::uint64_t vma_name_addr;
    std::uint64_t build_id_addr;
};
static_assert(sizeof(ProcmapQuery) == 104);
constexpr unsigned long procmap_query_request = _IOWR('f', 17, ProcmapQuery);
constexpr std::uint64_t vma_readable = 1, vma_writable = 2;

// Asks for the region holding `address`: 0 with it, else errno (ENOENT when
// nothing is mapped there).
int procmap_query(int maps, std::uint64_t address, ProcmapQuery& answer) {
    answer = ProcmapQuery{};
    answer.size = sizeof answer;
    answer.query_addr = address;
    return ::ioctl(maps, procmap_query_request, &answer) == 0 ? 0 : errno;
}

}  // namespace

MemoryMap::Query MemoryMap::query(std::uint64_t address) const {
    ProcmapQuery answer;
    Query result;
    if (procmap_query(*maps_, address, answer) != 0 || answer.vma_end <= address) return result;
    result.answered = true;
    result.region.begin = answer.vma_start;
    result.region.end = answer.vma_end;
    const bool readable = (answer.vma_flags & vma_readable) != 0, writable = (answer.vma_flags & vma_writable) != 0;
    result.region.access = !readable ? MemoryAccess::none : writable ? MemoryAccess::read_write : MemoryAccess::read;
    return result;
}

// Lines of /proc/self/maps: "begin-end perms offset device inode path", the
// addresses in hexadecimal, perms starting "rw" for readable and writable.
// Where the kernel answers queries, the map only keeps the file open and
// asks it at each question, so that each answer is the protection of the
// moment. Else the map is made anew each time, read in one piece and parsed
// in place.
MemoryMap MemoryMap::of_process() {
    MemoryMap map;
    const int maps_file = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps_file >= 0) {
        ProcmapQuery answer;
        const int error = procmap_query(maps_file, reinterpret_cast<std::uintptr_t>(&map), answer);
        if (error == 0 || error == ENOENT) {
            map.maps_ = std::shared_ptr<const int>(new int(maps_file), [](const int* descriptor) {
                ::close(*descriptor);
                delete descriptor;
            });
            return map;
        }
        ::close(maps_file);
    }
    return read_whole();
}

MemoryMap MemoryMap::read_whole() {
    MemoryMap map;
    const std::string text = process_maps_text();
    const std::string_view maps(text);
    for (std::size_t line = 0; line < maps.size();) {
        std::size_t line_end = maps.find('\n', line);
        if (line_end == std::string_view::npos) line_end = maps.size();
        const std::string_view fields = maps.substr(line, line_end - line);
        line = line_end + 1;
        std::size_t at = 0;
        Region region;
        if (!hex_number(fields, at, region.begin) || at >= fields.size() || fields[at] != '-') continue;
        ++at;
        if (!hex_number(fields, at, region.end) || at + 2 >= fields.size() || fields[at] != ' ') continue;
        const bool readable = fields[at + 1] == 'r', writable = fields[at + 2] == 'w';
        region.access = !readable ? MemoryAccess::none : writable ? MemoryAccess::read_write : MemoryAccess::read;
        if (region.end > region.begin) map.regions_.push_back(region);
    }
    const auto by_address = [](const Region& a, const Region& b) { return a.begin < b.begin; };
    if (!std::is_sorted(map.regions_.begin(), map.regions_.end(), by_address))
        std::sort(map.regions_.begin(), map.regions_.end(), by_address);
    return map;
}

MemoryAccess MemoryMap::access(Address address, std::size_t bytes) const {
    if (bytes == 0) return MemoryAccess::read_write;
    const std::uint64_t end = static_cast<std::uint64_t>(address) + bytes;
    if (maps_ != nullptr) {
        MemoryAccess least = MemoryAccess::read_write;
        for (std::uint64_t at = address; at < end;) {
            const Query answer = query(at);
            // Nothing mapped at `at`: the region found must hold it.
            if (!answer.answered || answer.region.begin > at) return MemoryAccess::none;
            least = std::min(least, answer.region.access);
            if (least == MemoryAccess::none) return least;
            at = answer.region.end;
        }
        return least;
    }
    // The first region that ends after the range's first byte.
    auto region = std::upper_bound(regions_.begin(), regions_.end(), static_cast<std::uint64_t>(address),
                                   [](std::uint64_t at, const Region& r) { return at < r.end; });
    MemoryAccess least = MemoryAccess::read_write;
    std::uint64_t at = address;
    for (; at < end; ++region) {
        if (region == regions_.end() || region->begin > at) return MemoryAccess::none;  // a gap: nothing mapped
        least = std::min(least, region->access);
        at = region->end;
    }
    return least;
}

#endif

}  // namespace host

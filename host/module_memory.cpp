/*
 * Answers an access question by walking the range region by region and keeping the lowest access
 * met, so one unreadable stretch turns the whole answer to none. The Windows build stores no
 * regions and asks the system afresh each time. The Linux build parses and sorts them in
 * of_process, and access only searches that snapshot, so a mapping changed later needs a new map.
 */
#include "host/module_memory.h"

#include <algorithm>

#if defined(_WIN32)
#include "platform/windows_api.h"
#else
#include <fstream>
#include <string>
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

// Lines of /proc/self/maps: "begin-end perms offset device inode path", the
// addresses in hexadecimal, perms starting "rw" for readable and writable.
MemoryMap MemoryMap::of_process() {
    MemoryMap map;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t dash = line.find('-');
        const std::size_t blank = line.find(' ', dash == std::string::npos ? 0 : dash);
        // In "08048000-08056000 r-xp" the dash is at 8 and the blank at 17, so the permissions
        // start at 18 and give read.
        if (dash == std::string::npos || blank == std::string::npos || blank + 2 >= line.size()) continue;
        Region region;
        try {
            region.begin = std::stoull(line.substr(0, dash), nullptr, 16);
            region.end = std::stoull(line.substr(dash + 1, blank - dash - 1), nullptr, 16);
        } catch (const std::exception&) {
            // std::stoull throws on text without a number or out of range; the dropped line's
            // addresses then count as a gap.
            continue;
        }
        const bool readable = line[blank + 1] == 'r', writable = line[blank + 2] == 'w';
        region.access = !readable ? MemoryAccess::none : writable ? MemoryAccess::read_write : MemoryAccess::read;
        if (region.end > region.begin) map.regions_.push_back(region);
    }
    // As regions do not overlap, this order also sorts their ends, which the upper_bound in access
    // needs.
    std::sort(map.regions_.begin(), map.regions_.end(),
              [](const Region& a, const Region& b) { return a.begin < b.begin; });
    return map;
}

MemoryAccess MemoryMap::access(Address address, std::size_t bytes) const {
    if (bytes == 0) return MemoryAccess::read_write;
    const std::uint64_t end = static_cast<std::uint64_t>(address) + bytes;
    // The first region that ends after the range's first byte.
    auto region = std::upper_bound(regions_.begin(), regions_.end(), static_cast<std::uint64_t>(address),
                                   [](std::uint64_t at, const Region& r) { return at < r.end; });
    MemoryAccess least = MemoryAccess::read_write;
    std::uint64_t at = address;
    // With read_write at 0x1000-0x2000 and read at 0x2000-0x3000, 0x20 bytes from 0x1ff0 touch
    // both and give read.
    for (; at < end; ++region) {
        if (region == regions_.end() || region->begin > at) return MemoryAccess::none;  // a gap: nothing mapped
        least = std::min(least, region->access);
        at = region->end;
    }
    return least;
}

#endif

}  // namespace host

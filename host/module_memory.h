// What the process may do with a range of its memory: nothing, read it, or
// read and write it. The host asks before it writes into a module's records
// and before it reads a table whose length only the module knows, so that a
// record placed in read-only memory, or a count larger than its table, is a
// clear refusal at load instead of a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/abi.h"

namespace host {

enum class MemoryAccess { none, read, read_write };

// The process's memory as it is mapped. On Windows each question goes to
// VirtualQuery. On Linux each question goes to the kernel (PROCMAP_QUERY on
// /proc/self/maps) where it answers queries, so each answer is the
// protection of the moment; else the map is read from /proc/self/maps in one
// piece when it is made.
class MemoryMap {
public:
    static MemoryMap of_process();
#if !defined(_WIN32)
    // The map read in one piece, as on a kernel that answers no query.
    static MemoryMap read_whole();
#endif

    // The access that every byte of [address, address + bytes) has: the least
    // of the pages it touches. An empty range has read_write access.
    MemoryAccess access(Address address, std::size_t bytes) const;

private:
    struct Region {
        std::uint64_t begin = 0, end = 0;
        MemoryAccess access = MemoryAccess::none;
    };
    // Linux: the kernel's answer for the region that holds `address`; false
    // when nothing is mapped there (or the kernel does not answer: no query).
    struct Query {
        bool answered = false;
        Region region;
    };
    Query query(std::uint64_t address) const;

    std::shared_ptr<const int> maps_;  // the open /proc/self/maps, when it answers queries (Linux)
    std::vector<Region> regions_;      // else the map, sorted by address, not overlapping (Linux)
};

}  // namespace host

// The changes the simulated layer makes to the names in host folders, in the
// order made, for what keeps the folders' listings (folder_listings.h): each
// call of host_io that may add, remove or rename a name notes its path once
// it is made, whether it succeeded or not (the listing asks about the name).
// Changes made by other processes are not noted; they show in the folders'
// modification times.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/machine/host_threads.h"

namespace winsim::host_io {

class FolderChanges {
public:
    static FolderChanges& instance();

    // A name may have been added at `path`, or removed or renamed there (and
    // with it, for a folder, every name below it). Keeps errno.
    void note(const std::string& path);
    // The changes noted since the process started.
    std::uint64_t count() const { return count_.load(std::memory_order_acquire); }
    // The paths noted after the first `count`, in order; nothing when some of
    // them are no longer kept.
    std::optional<std::vector<std::string>> since(std::uint64_t count) const;

private:
    static constexpr std::size_t kept = 64;
    mutable RecursiveMutex mutex_;
    std::atomic<std::uint64_t> count_{0};
    std::deque<std::string> paths_;  // the latest `kept` noted, the last at the back
};

// `result` of a call that may have changed the name at `path`, once noted.
inline int noted(const std::string& path, int result) {
    FolderChanges::instance().note(path);
    return result;
}
inline void noted(const std::string& path) { FolderChanges::instance().note(path); }
inline int noted(const std::string& from, const std::string& to, int result) {
    FolderChanges::instance().note(from);
    FolderChanges::instance().note(to);
    return result;
}

}  // namespace winsim::host_io

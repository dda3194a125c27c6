#include "platform/sim/machine/folder_changes.h"

#include <cerrno>

namespace winsim::host_io {

FolderChanges& FolderChanges::instance() {
    static FolderChanges changes;
    return changes;
}

void FolderChanges::note(const std::string& path) {
    const int error = errno;
    {
        std::lock_guard guard(mutex_);
        paths_.push_back(path);
        if (paths_.size() > kept) paths_.pop_front();
        count_.fetch_add(1, std::memory_order_release);
    }
    errno = error;
}

std::optional<std::vector<std::string>> FolderChanges::since(std::uint64_t count) const {
    std::lock_guard guard(mutex_);
    const std::uint64_t now = count_.load(std::memory_order_relaxed);
    if (count > now || now - count > paths_.size()) return std::nullopt;
    return std::vector<std::string>(paths_.end() - static_cast<std::ptrdiff_t>(now - count), paths_.end());
}

}  // namespace winsim::host_io

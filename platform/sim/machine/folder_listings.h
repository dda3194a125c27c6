// The names of host folders as the drives last listed them, so that a path
// is resolved without listing its folders again or asking about each of its
// names: a listing is made again when the simulated layer changed a name in
// its folder (folder_changes.h) or, for changes made by others, when the
// folder's modification time moved. A folder is listed only when a name is
// not found in it as written; until then only the names found in it as
// written are kept (asked of the host one by one). A folder changed shortly before it was
// listed may change again within the same tick of its time: a name it does
// not hold is looked for in a new listing until its time is older
// (`settled_ns`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sim/machine/host_io.h"

namespace winsim {

class FolderListings {
public:
    enum class Check {
        // The folder's time is compared with its listing's first (one status).
        folder_time,
        // A listing kept is trusted when it holds the name: for a folder on
        // the way to one that is checked.
        trust_found,
    };
    struct Found {
        std::optional<std::string> name;  // as the folder holds it
        bool folder_missing = false;      // the folder itself is not there (or no folder)
    };

    // `name` in `folder` without regard to case: the exact name when the
    // folder holds it, else the first match in name order (so that the choice
    // does not depend on the order the host lists the folder in).
    Found find(const std::string& folder, const std::string& name, Check check);
    void clear() { listings_.clear(); }

    // How long after its last change a folder's listing is trusted to hold
    // what the folder holds (file times of FAT tick in 2 s).
    static constexpr std::uint64_t settled_ns = 2'000'000'000ULL;

private:
    struct Listing {
        std::uint64_t modified_ns = 0;
        bool complete = false;  // listed; else only names found as written
        bool settled = false;   // listed at least settled_ns after the folder's last change
        bool adopt_time = false;  // mended after the layer's own change: the folder's next time is its own
        host_io::FolderNames names;  // as the host lists them, less those mended away
        // The names looked for since the listing was made, with what was found.
        std::unordered_map<std::string, std::optional<std::string>> answers;
    };
    static constexpr std::size_t kept_answers = 256;
    // Mends the listings of the folders the simulated layer changed since
    // last asked, asking about each name it changed, and forgets those of the
    // folders it removed or renamed (all of them when it changed more than it
    // keeps).
    void forget_changed();
    static void mend(Listing& listing, const std::string& name, bool exists);
    // The first of the listing's places from `from` on that holds a name of
    // `length` bytes; the count of places when none does.
    static std::size_t next_of_length(const Listing& listing, std::size_t length, std::size_t from);
    // The place of `name` as written; the count of places when it is not listed.
    static std::size_t place_of(const Listing& listing, const std::string& name);
    static std::optional<std::string> lookup(Listing& listing, const std::string& name);
    // The listing of `folder` with its time, made anew unless the one kept is
    // of that time; null when the folder cannot be listed.
    Listing* listing_of(const std::string& folder, std::uint64_t modified_ns, bool force);

    std::unordered_map<std::string, Listing> listings_;  // by host folder
    std::uint64_t changes_seen_ = 0;
};

}  // namespace winsim

#include "platform/sim/machine/folder_listings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/sim/machine/ansi_text.h"
#include "platform/sim/machine/folder_changes.h"
#include "platform/sim/machine/host_io.h"

namespace winsim {

void FolderListings::forget_changed() {
    host_io::FolderChanges& changes = host_io::FolderChanges::instance();
    const std::uint64_t count = changes.count();
    if (count == changes_seen_) return;
    const std::optional<std::vector<std::string>> paths = changes.since(changes_seen_);
    changes_seen_ = count;
    if (!paths) {
        listings_.clear();
        return;
    }
    for (const std::string& path : *paths) {
        // The name in the folder that holds it, as it is now; and the name
        // as a folder, with every folder below it, forgotten.
        const std::string parent = host_io::parent_folder(path);
        if (auto kept = listings_.find(parent); kept != listings_.end()) {
            const std::size_t slash = path.find_last_of('/');
            const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            if (name.empty() || path.compare(0, parent.size(), parent) != 0)
                listings_.erase(kept);
            else
                mend(kept->second, name, host_io::name_exists(path));
        }
        std::erase_if(listings_, [&](const auto& entry) {
            const std::string& folder = entry.first;
            return folder == path || (folder.size() > path.size() && folder.compare(0, path.size(), path) == 0 &&
                                      folder[path.size()] == '/');
        });
    }
}

void FolderListings::mend(Listing& listing, const std::string& name, bool exists) {
    listing.answers.clear();
    listing.adopt_time = true;
    const std::size_t place = place_of(listing, name);
    if (place < listing.names.count()) {
        if (!exists) listing.names.remove(place);
        return;
    }
    if (exists) listing.names.add(name);
}

std::size_t FolderListings::next_of_length(const Listing& listing, std::size_t length, std::size_t from) {
    const std::string& lengths = listing.names.lengths;
    const char byte = host_io::FolderNames::length_byte(length);
    while (from < lengths.size()) {
        const void* found = std::memchr(lengths.data() + from, byte, lengths.size() - from);
        if (found == nullptr) break;
        from = static_cast<std::size_t>(static_cast<const char*>(found) - lengths.data());
        if (length < 255 || listing.names.name(from).size() == length) return from;
        ++from;
    }
    return lengths.size();
}

// Names differ in case only when their UTF-8 lengths are the same (every
// fold of ansi_text.h keeps the length), so only those are compared.
std::size_t FolderListings::place_of(const Listing& listing, const std::string& name) {
    const std::size_t count = listing.names.count();
    for (std::size_t place = next_of_length(listing, name.size(), 0); place < count;
         place = next_of_length(listing, name.size(), place + 1))
        if (std::memcmp(listing.names.text.data() + listing.names.starts[place], name.data(), name.size()) == 0)
            return place;
    return count;
}

std::optional<std::string> FolderListings::lookup(Listing& listing, const std::string& name) {
    if (!listing.complete)
        return place_of(listing, name) < listing.names.count() ? std::optional<std::string>(name) : std::nullopt;
    if (auto answered = listing.answers.find(name); answered != listing.answers.end()) return answered->second;
    std::optional<std::string> found;
    const std::size_t count = listing.names.count();
    for (std::size_t place = next_of_length(listing, name.size(), 0); place < count;
         place = next_of_length(listing, name.size(), place + 1)) {
        const std::string_view candidate(listing.names.text.data() + listing.names.starts[place], name.size());
        if (candidate == name) {
            found = name;
            break;
        }
        if (same_without_case(candidate, name) && (!found || candidate < *found)) found = std::string(candidate);
    }
    if (listing.answers.size() >= kept_answers) listing.answers.clear();
    listing.answers.emplace(name, found);
    return found;
}

FolderListings::Listing* FolderListings::listing_of(const std::string& folder, std::uint64_t modified_ns, bool force) {
    auto kept = listings_.find(folder);
    if (kept != listings_.end() && kept->second.complete && kept->second.modified_ns == modified_ns && !force)
        return &kept->second;
    Listing listing;
    listing.complete = true;
    listing.modified_ns = modified_ns;
    const std::uint64_t now = host_io::file_clock_ns();
    listing.settled = now > modified_ns && now - modified_ns >= settled_ns;
    if (!host_io::list_folder(folder, &listing.names)) {
        if (kept != listings_.end()) listings_.erase(kept);
        return nullptr;
    }
    return &listings_.insert_or_assign(folder, std::move(listing)).first->second;
}

FolderListings::Found FolderListings::find(const std::string& folder, const std::string& name, Check check) {
    forget_changed();
    auto kept = listings_.find(folder);
    if (check == Check::trust_found && kept != listings_.end())
        if (std::optional<std::string> found = lookup(kept->second, name)) return {std::move(found), false};
    // Not listed yet: the name as written first, one question to the host.
    if (kept == listings_.end() || !kept->second.complete) {
        if (host_io::name_exists(host_io::join(folder, name))) {
            Listing& known = listings_[folder];
            if (place_of(known, name) == known.names.count()) known.names.add(name);
            return {name, false};
        }
    }

    host_io::Status status;
    if (!host_io::status(folder, &status) || !status.directory) {
        listings_.erase(folder);
        return {std::nullopt, true};
    }
    if (kept = listings_.find(folder); kept != listings_.end() && kept->second.adopt_time) {
        kept->second.modified_ns = status.modified_ns;
        kept->second.adopt_time = false;
    }
    Listing* listing = listing_of(folder, status.modified_ns, false);
    if (listing != nullptr && !listing->settled) {
        // A name not found in a folder that changed lately: listed again.
        if (std::optional<std::string> found = lookup(*listing, name)) return {std::move(found), false};
        listing = listing_of(folder, status.modified_ns, true);
    }
    if (listing == nullptr) return {std::nullopt, false};  // a folder that may be searched, not listed
    return {lookup(*listing, name), false};
}

}  // namespace winsim

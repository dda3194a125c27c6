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
    for (auto entry = listing.names.begin(); entry != listing.names.end(); ++entry) {
        if (std::string_view(listing.text).substr(entry->at, entry->length) != name) continue;
        if (!exists) listing.names.erase(entry);
        return;
    }
    if (!exists) return;
    listing.names.push_back({static_cast<std::uint32_t>(listing.text.size()), static_cast<std::uint32_t>(name.size())});
    listing.text.append(name.c_str(), name.size() + 1);
}

// Names differ in case only when their UTF-8 lengths are the same (every
// fold of ansi_text.h keeps the length), so only those are compared.
bool FolderListings::holds_exactly(const Listing& listing, const std::string& name) {
    const std::string_view text(listing.text);
    for (const Listing::Name& entry : listing.names)
        if (entry.length == name.size() && text.substr(entry.at, entry.length) == name) return true;
    return false;
}

std::optional<std::string> FolderListings::lookup(Listing& listing, const std::string& name) {
    if (!listing.complete) return holds_exactly(listing, name) ? std::optional<std::string>(name) : std::nullopt;
    if (auto answered = listing.answers.find(name); answered != listing.answers.end()) return answered->second;
    std::optional<std::string> found;
    const std::string_view text(listing.text);
    for (const Listing::Name& entry : listing.names) {
        if (entry.length != name.size()) continue;
        const std::string_view candidate = text.substr(entry.at, entry.length);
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
    if (!host_io::folder_names_text(folder, &listing.text) || listing.text.size() > UINT32_MAX) {
        if (kept != listings_.end()) listings_.erase(kept);
        return nullptr;
    }
    const char* const text = listing.text.data();
    const std::size_t size = listing.text.size();
    for (std::size_t at = 0; at < size;) {
        const auto* end = static_cast<const char*>(std::memchr(text + at, '\0', size - at));
        const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - (text + at)) : size - at;
        listing.names.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(length)});
        at += length + 1;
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
            if (!holds_exactly(known, name)) {
                known.names.push_back({static_cast<std::uint32_t>(known.text.size()), static_cast<std::uint32_t>(name.size())});
                known.text.append(name.c_str(), name.size() + 1);
            }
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

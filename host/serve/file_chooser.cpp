#include "host/serve/file_chooser.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace host::serve {

std::optional<FolderListing> FileChooser::list(const std::string& folder, std::string& error) {
    if (folder.empty() || folder[0] != '/') {
        error = "the folder must be an absolute path, found \"" + folder + "\"";
        return std::nullopt;
    }
    std::error_code code;
    const fs::path canonical = fs::canonical(folder, code);
    if (code) {
        error = "cannot list \"" + folder + "\": " + code.message();
        return std::nullopt;
    }
    if (!fs::is_directory(canonical, code)) {
        error = "\"" + folder + "\" is not a folder";
        return std::nullopt;
    }
    FolderListing listing;
    listing.folder = canonical.string();
    fs::directory_iterator it(canonical, fs::directory_options::skip_permission_denied, code);
    if (code) {
        error = "cannot list \"" + folder + "\": " + code.message();
        return std::nullopt;
    }
    for (; it != fs::directory_iterator() && listing.entries.size() < most_entries; it.increment(code)) {
        if (code) break;
        std::error_code kind_error;
        listing.entries.push_back({it->path().filename().string(), it->is_directory(kind_error)});
    }
    std::sort(listing.entries.begin(), listing.entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return a.folder != b.folder ? a.folder : a.name < b.name;
    });
    std::lock_guard lock(mutex_);
    listed_ = listing.folder;
    return listing;
}

std::optional<std::string> FileChooser::check(const std::string& path, std::string& error) const {
    std::string listed;
    {
        std::lock_guard lock(mutex_);
        listed = listed_;
    }
    if (listed.empty()) {
        error = "no folder has been listed: list one with /api/files first";
        return std::nullopt;
    }
    if (path.empty() || path[0] != '/') {
        error = "the path must be absolute, found \"" + path + "\"";
        return std::nullopt;
    }
    std::error_code code;
    const fs::path canonical = fs::canonical(path, code);
    if (code) {
        error = "cannot open \"" + path + "\": " + code.message();
        return std::nullopt;
    }
    // The radio is handed the file's Windows path, in which a backslash is a
    // folder separator: a name holding one would lead it to another file
    // than the one checked here.
    if (canonical.string().find('\\') != std::string::npos) {
        error = "\"" + path + "\" holds a backslash, which a Windows path takes as a folder separator";
        return std::nullopt;
    }
    const std::string inside = listed == "/" ? "/" : listed + "/";
    if (canonical.string().compare(0, inside.size(), inside) != 0) {
        error = "\"" + path + "\" is outside the folder listed last (" + listed + ")";
        return std::nullopt;
    }
    if (!fs::is_regular_file(canonical, code)) {
        error = "\"" + path + "\" is not a file";
        return std::nullopt;
    }
    return canonical.string();
}

}  // namespace host::serve

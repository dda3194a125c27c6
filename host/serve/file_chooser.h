// The folder rules of the bench's open-file chooser: the page lists folders
// of the server's machine, and the file it hands the radio must lie inside
// the folder it listed last, checked on the canonical paths (no "..", no
// link that leads out of it).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace host::serve {

struct FolderEntry {
    std::string name;
    bool folder = false;
};

struct FolderListing {
    std::string folder;  // canonical
    std::vector<FolderEntry> entries;  // folders first, then files, each by name
};

class FileChooser {
public:
    static constexpr std::size_t most_entries = 2000;

    // Lists an absolute folder and makes it the one answers must lie in;
    // nothing, with the reason in `error`, when it cannot be listed (and
    // then the folder listed before stays).
    std::optional<FolderListing> list(const std::string& folder, std::string& error);

    // The canonical path of a file inside the folder listed last, or
    // nothing with the reason; a path holding a backslash is refused (the
    // gauge's Windows path would split the name there).
    std::optional<std::string> check(const std::string& path, std::string& error) const;

private:
    mutable std::mutex mutex_;
    std::string listed_;  // canonical; empty before the first listing
};

}  // namespace host::serve

// The simulated machine's drives: drive letters mapped onto host folders,
// the current directory and the temporary folder, and the resolution of a
// Windows path to the host path behind it. Paths here are UTF-8; the
// simulated functions convert the ANSI text of modules at their edge.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/include/windows_types.h"
#include "platform/sim/machine/folder_listings.h"

namespace winsim {

struct ResolvedPath {
    bool ok = false;
    std::string host;     // the host path
    std::string windows;  // the full Windows path, "D:\Sim\Gauges", names as on disk where they exist
    bool exists = false;  // the whole path names an existing file or folder
    // Not `exists`, and the folder that would hold the last name was found a
    // folder as the path was resolved (its time checked then): the name is
    // missing from a folder that is there, and no one need ask the host again.
    bool missing_from_folder = false;
    // When not ok: the error a kernel gives and why.
    DWORD error = 0;
    std::string reason;
};

class Drives {
public:
    // Only Z: mapped onto the host's root; the current directory and the
    // temporary folder are the host's, as Z: paths.
    void reset();

    bool map(char letter, const std::string& host_folder, std::string* reason);
    void unmap(char letter);

    // A Windows path, absolute ("D:\x"), rooted on the current drive ("\x"),
    // relative to the current directory ("x", "..\x") or drive-relative
    // ("D:x", relative to the current directory on its drive, else to the
    // drive's root). '/' and '\' both separate; "." and empty names are
    // dropped; ".." stops at the drive's root; a name's trailing period, and
    // the last name's trailing periods and spaces, are dropped as Windows
    // drops them. Each existing name is found without regard to case (the
    // exact name first, then any in another case) in its folder's listing,
    // kept between calls: the deepest folder's listing is checked against its
    // modification time, those on the way to it are trusted where they hold
    // the name; the rest are kept as written. Refused: UNC and device-namespace paths, device names (CON,
    // NUL, COM1, ... with or without an extension), names with characters
    // Windows forbids, paths of MAX_PATH characters or more, and drives
    // that are not mapped.
    ResolvedPath resolve(std::string_view windows_path) const;

    // The Windows path of a host path on the mapped drive whose folder holds
    // it most closely; empty when none does.
    std::string windows_path(const std::string& host_path) const;

    std::string current_directory() const;
    // Must name an existing folder; false with the error otherwise.
    bool set_current_directory(std::string_view windows_path, DWORD* error, std::string* reason);
    // The host folder of the current directory, when its drive is mapped.
    std::optional<std::string> current_host_folder() const;

    const std::string& temp_path() const { return temp_path_; }
    void set_temp_path(std::string_view windows_path);

private:
    std::array<std::string, 26> folders_;  // host folder by letter, empty when not mapped
    char current_drive_ = 'Z';
    std::vector<std::string> current_names_;  // the current directory's names below the root
    std::string temp_path_;
    mutable FolderListings listings_;
};

// "Z:\work\main": a host path written on Z:, the drive onto the host's root.
std::string z_drive_path(const std::string& host_path);

}  // namespace winsim

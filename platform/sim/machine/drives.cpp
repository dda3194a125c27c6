#include "platform/sim/machine/drives.h"

#include <algorithm>
#include <cctype>

#include "platform/sim/machine/ansi_text.h"
#include "platform/sim/machine/host_io.h"

namespace winsim {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

int drive_index(char letter) {
    const int upper = std::toupper(static_cast<unsigned char>(letter));
    return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

std::string join_host(const std::string& folder, const std::string& name) { return host_io::join(folder, name); }

// CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$: a name that is one of
// these before its first period (and any spaces before it) opens a device.
bool is_device_name(const std::string& name) {
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : devices)
        if (base == device) return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
           base[3] <= '9';
}

// A character Windows does not allow in a file name, or 0.
char forbidden_character(const std::string& name) {
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos) return c;
    }
    return 0;
}

ResolvedPath refused(DWORD error, std::string reason) {
    ResolvedPath path;
    path.error = error;
    path.reason = std::move(reason);
    return path;
}

std::string windows_text(char drive, const std::vector<std::string>& names) {
    std::string text{drive, ':', '\\'};
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0) text += '\\';
        text += names[i];
    }
    return text;
}

}  // namespace

#if defined(_WIN32)
// The Windows host's paths are Windows paths already: "Z:/work/main" is
// "Z:\\work\\main".
std::string z_drive_path(const std::string& host_path) {
    std::string path;
    for (char c : host_path) path += c == '/' ? '\\' : c;
    return path;
}
#else
std::string z_drive_path(const std::string& host_path) {
    std::string path = "Z:";
    for (char c : host_path) path += c == '/' ? '\\' : c;
    if (path.size() == 2) path += '\\';
    return path;
}
#endif

void Drives::reset() {
    folders_.fill({});
    listings_.clear();
    const std::string here = host_io::current_folder();
    const std::string temp = host_io::temporary_folder();
#if defined(_WIN32)
    // On the Windows host Z: is its own Z: (under Wine the host's root, as on
    // Linux), and the drive of the host's temporary folder is its own too,
    // so that the temporary folder lies on a mapped drive as it does on Linux.
    folders_['Z' - 'A'] = "Z:/";
    if (const int index = temp.size() >= 3 ? drive_index(temp[0]) : -1; index >= 0 && temp[1] == ':')
        folders_[index] = std::string{static_cast<char>('A' + index), ':', '/'};
#else
    folders_['Z' - 'A'] = "/";
#endif
    set_current_directory(z_drive_path(here), nullptr, nullptr);
    set_temp_path(z_drive_path(temp));
}

bool Drives::map(char letter, const std::string& host_folder, std::string* reason) {
    const int index = drive_index(letter);
    if (index < 0) {
        if (reason != nullptr) *reason = std::string("'") + letter + "' is not a drive letter";
        return false;
    }
    const std::optional<std::string> folder = host_io::canonical_folder(host_folder);
    if (!folder) {
        if (reason != nullptr) *reason = host_folder + " is not a folder";
        return false;
    }
    folders_[index] = *folder;
    return true;
}

void Drives::unmap(char letter) {
    const int index = drive_index(letter);
    if (index >= 0) folders_[index].clear();
}

ResolvedPath Drives::resolve(std::string_view path) const {
    if (path.empty()) return refused(ERROR_PATH_NOT_FOUND, "the path is empty");
    if (decode_utf8(path).size() >= MAX_PATH)
        return refused(ERROR_FILENAME_EXCED_RANGE, "the path is longer than 259 characters");
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && is_separator(path[3]))
            return refused(ERROR_INVALID_NAME, "device-namespace paths are not served");
        return refused(ERROR_BAD_NETPATH, "UNC paths are not served: the machine has no network");
    }

    char drive = current_drive_;
    std::vector<std::string> names;
    std::string_view rest = path;
    if (path.size() >= 2 && path[1] == ':' && drive_index(path[0]) >= 0) {
        drive = static_cast<char>('A' + drive_index(path[0]));
        rest = path.substr(2);
        // "D:x" is relative to the current directory when D: is its drive.
        const bool rooted = !rest.empty() && is_separator(rest[0]);
        if (!rooted && drive == current_drive_) names = current_names_;
    } else if (!is_separator(path[0])) {
        names = current_names_;
    }
    const std::string& root = folders_[drive - 'A'];
    if (root.empty()) return refused(ERROR_PATH_NOT_FOUND, std::string("drive ") + drive + ": is not mapped");

    const bool trailing_separator = !rest.empty() && is_separator(rest.back());
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = start;
        while (end < rest.size() && !is_separator(rest[end])) ++end;
        std::string name(rest.substr(start, end - start));
        const bool last = end >= rest.size();
        start = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!names.empty()) names.pop_back();
            continue;
        }
        if (last && !trailing_separator) {
            while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
        } else if (name.back() == '.' && name[name.size() - 2] != '.') {
            name.pop_back();
        }
        if (name.empty()) continue;
        if (const char c = forbidden_character(name))
            return refused(ERROR_INVALID_NAME,
                           "the name \"" + name + "\" holds the character " +
                               (static_cast<unsigned char>(c) < 0x20
                                    ? std::string("of code ") + std::to_string(static_cast<unsigned char>(c))
                                    : std::string("'") + c + "'") +
                               ", which file names cannot hold");
        if (is_device_name(name)) return refused(ERROR_INVALID_NAME, "\"" + name + "\" names a device");
        names.push_back(std::move(name));
    }

    ResolvedPath resolved;
    resolved.ok = true;
    // The names as written, for a second walk when the first trusted a
    // listing that no longer holds.
    const std::vector<std::string> written = names;
    for (bool trusting = true;; trusting = false) {
        resolved.host = root;
        bool existing = true, stale = false, missing_last = false;
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::string& name = names[i];
            if (existing) {
                // The last name's folder is checked; a name not found on the
                // way is looked for again in a checked listing.
                const bool last = i + 1 == names.size();
                const auto check = trusting && !last ? FolderListings::Check::trust_found
                                                     : FolderListings::Check::folder_time;
                FolderListings::Found found = listings_.find(resolved.host, name, check);
                if (found.name) {
                    name = *found.name;
                } else {
                    existing = false;
                    missing_last = last && !found.folder_missing;
                    // A folder on the way was found in a listing but is gone.
                    stale = trusting && found.folder_missing && i != 0;
                }
            }
            resolved.host = join_host(resolved.host, name);
        }
        if (stale) {
            listings_.clear();
            names = written;
            continue;
        }
        resolved.exists = existing;
        resolved.missing_from_folder = missing_last;
        break;
    }
    resolved.windows = windows_text(drive, names);
    if (decode_utf8(resolved.windows).size() >= MAX_PATH)
        return refused(ERROR_FILENAME_EXCED_RANGE, "the full path is longer than 259 characters");
    return resolved;
}

std::string Drives::windows_path(const std::string& host_path) const {
    const std::string path = host_io::absolute(host_path);
    int best = -1;
    for (int index = 0; index < 26; ++index) {
        const std::string& folder = folders_[index];
        if (folder.empty()) continue;
        const bool root = host_io::is_root(folder);
        const bool holds =
            (root && same_without_case(path.substr(0, folder.size()), folder)) || path == folder ||
            (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
        if (holds && (best < 0 || folder.size() > folders_[best].size())) best = index;
    }
    if (best < 0) return {};
    const std::string& folder = folders_[best];
    std::string rest =
        path.substr(std::min(path.size(), host_io::is_root(folder) ? folder.size() : folder.size() + 1));
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    std::string text{static_cast<char>('A' + best), ':', '\\'};
    for (char c : rest) text += c == '/' ? '\\' : c;
    return text;
}

std::string Drives::current_directory() const {
    std::string text = windows_text(current_drive_, current_names_);
    return text;
}

bool Drives::set_current_directory(std::string_view path, DWORD* error, std::string* reason) {
    const ResolvedPath resolved = resolve(path);
    DWORD code = resolved.error;
    std::string why = resolved.reason;
    host_io::Status info;
    if (resolved.ok) {
        if (!resolved.exists || !host_io::status(resolved.host, &info)) {
            code = ERROR_FILE_NOT_FOUND;
            why = resolved.windows + " does not exist";
        } else if (!info.directory) {
            code = ERROR_DIRECTORY;
            why = resolved.windows + " is not a folder";
        } else {
            current_drive_ = resolved.windows[0];
            current_names_.clear();
            std::string_view names = std::string_view(resolved.windows).substr(3);
            while (!names.empty()) {
                const std::size_t end = std::min(names.find('\\'), names.size());
                current_names_.emplace_back(names.substr(0, end));
                names.remove_prefix(std::min(names.size(), end + 1));
            }
            return true;
        }
    }
    if (error != nullptr) *error = code;
    if (reason != nullptr) *reason = why;
    return false;
}

std::optional<std::string> Drives::current_host_folder() const {
    const ResolvedPath resolved = resolve(current_directory());
    if (!resolved.ok) return std::nullopt;
    return resolved.host;
}

void Drives::set_temp_path(std::string_view path) {
    const ResolvedPath resolved = resolve(path);
    temp_path_ = resolved.ok ? resolved.windows : std::string(path);
    if (temp_path_.empty() || temp_path_.back() != '\\') temp_path_ += '\\';
}

}  // namespace winsim

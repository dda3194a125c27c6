// Shell path functions. PathRelativePathToA works on the texts alone;
// PathFileExistsA and PathIsDirectoryA look on the machine's drives.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/include/kernel32.h"
#include "platform/sim/include/shlwapi.h"
#include "platform/sim/machine/ansi_text.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/host_files.h"

using winsim::Call;
namespace arg = winsim::arg;

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// A path as its root and the names below it: the root is a drive's ("D:",
// upper case), the current drive's ("\\"), or none for a relative path.
struct SplitPath {
    std::string root;
    std::vector<std::string> names;
    bool trailing_separator = false;
};

// UNC paths, drive-relative paths ("D:x") and paths of MAX_PATH characters
// or more are not split.
bool split_path(const char* path, SplitPath* split) {
    const std::size_t length = strnlen(path, MAX_PATH);
    if (length >= MAX_PATH || length == 0) return false;
    std::size_t start = 0;
    if (length >= 2 && path[1] == ':') {
        if (length < 3 || !is_separator(path[2]) || !std::isalpha(static_cast<unsigned char>(path[0]))) return false;
        split->root = {static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))), ':'};
        start = 3;
    } else if (is_separator(path[0])) {
        if (length >= 2 && is_separator(path[1])) return false;
        split->root = "\\";
        start = 1;
    }
    std::string name;
    for (std::size_t i = start; i < length; ++i) {
        if (is_separator(path[i])) {
            if (!name.empty()) split->names.push_back(name);
            name.clear();
        } else {
            name += path[i];
        }
    }
    if (!name.empty()) split->names.push_back(name);
    split->trailing_separator = is_separator(path[length - 1]) && length > start;
    return true;
}

bool same_name(const std::string& a, const std::string& b) {
    return winsim::same_without_case(winsim::ansi_to_utf8(a), winsim::ansi_to_utf8(b));
}

}  // namespace

extern "C" {

BOOL WINAPI PathFileExistsA(LPCSTR path) {
    Call call("PathFileExistsA", {arg::text(path)});
    if (call.injected()) return call.fails_as_planned(FALSE);
    const winsim::ResolvedPath resolved = winsim::resolve_module_path(path);
    if (!resolved.ok) return call.fails(FALSE, resolved.error);
    if (!winsim::host_file(resolved).exists) return call.fails(FALSE, winsim::missing_error(resolved));
    return call.returns(TRUE);
}

BOOL WINAPI PathIsDirectoryA(LPCSTR path) {
    Call call("PathIsDirectoryA", {arg::text(path)});
    if (call.injected()) return call.fails_as_planned(FALSE);
    const winsim::ResolvedPath resolved = winsim::resolve_module_path(path);
    if (!resolved.ok) return call.fails(FALSE, resolved.error);
    const winsim::HostFile file = winsim::host_file(resolved);
    if (!file.exists) return call.fails(FALSE, winsim::missing_error(resolved));
    return call.returns(file.directory ? FILE_ATTRIBUTE_DIRECTORY : FALSE,
                        {arg::hex(file.directory ? FILE_ATTRIBUTE_DIRECTORY : 0)});
}

// From the folder of `from` (itself when it is a folder) up to the longest
// common run of names, compared without regard to case, then down to `to`:
// "." when no level is climbed, else one ".." a level, then the rest of
// `to` as written, its trailing backslash kept. The two must share a
// prefix: the same drive's root, or for relative paths at least their
// first name; inputs of MAX_PATH characters or more have no relative form.
BOOL WINAPI PathRelativePathToA(LPSTR path, LPCSTR from, DWORD from_attributes, LPCSTR to, DWORD to_attributes) {
    Call call("PathRelativePathToA",
              {arg::text(from, MAX_PATH), arg::hex(from_attributes), arg::text(to, MAX_PATH), arg::hex(to_attributes)});
    if (path == nullptr) return call.fails(FALSE, ERROR_INVALID_PARAMETER);
    path[0] = '\0';
    if (call.injected()) return call.fails_as_planned(FALSE);
    SplitPath source, target;
    if (from == nullptr || to == nullptr || !split_path(from, &source) || !split_path(to, &target) ||
        source.root != target.root)
        return call.returns(FALSE);
    if ((from_attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && !source.names.empty()) source.names.pop_back();
    // A file's own name is no folder to share.
    const std::size_t target_folders = (to_attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                                           ? target.names.size()
                                           : target.names.size() - (target.names.empty() ? 0 : 1);
    std::size_t common = 0;
    while (common < source.names.size() && common < target_folders &&
           same_name(source.names[common], target.names[common]))
        ++common;
    if (source.root.empty() && common == 0) return call.returns(FALSE);

    std::string relative;
    for (std::size_t level = common; level < source.names.size(); ++level) relative += relative.empty() ? ".." : "\\..";
    if (relative.empty()) relative = ".";
    for (std::size_t i = common; i < target.names.size(); ++i) relative += "\\" + target.names[i];
    if (target.trailing_separator) relative += "\\";
    if (relative.size() >= MAX_PATH) return call.returns(FALSE);
    std::memcpy(path, relative.c_str(), relative.size() + 1);
    return call.returns(TRUE, {arg::number(TRUE), arg::text(path, MAX_PATH)});
}

}  // extern "C"

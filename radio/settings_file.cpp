#include "radio/settings_file.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "radio/preset_texts.h"
#include "radio/settings_lines.h"

static_assert(settings_line_size == radio_text_size, "a settings line fills one of the radio's texts");

constinit char module_path[radio_text_size] = {};
constinit char settings_path[radio_text_size] = {};
constinit char temp_settings_path[radio_text_size] = {};
constinit char current_directory[radio_text_size] = {};

namespace {

// Percentages taken when a volume line is missing or out of range.
constexpr int file_volume_default_percent = 90;
constexpr int cd_volume_default_percent = 20;

constexpr char settings_ending[] = ".dat";
constexpr char temp_settings_ending[] = ".txt";
constexpr std::size_t ending_length = 4;

bool ends_in_gau(const char* path, std::size_t length) {
    if (length < ending_length) return false;
    const char* ending = path + length - ending_length;
    return ending[0] == '.' && std::tolower(static_cast<unsigned char>(ending[1])) == 'g' &&
           std::tolower(static_cast<unsigned char>(ending[2])) == 'a' &&
           std::tolower(static_cast<unsigned char>(ending[3])) == 'u';
}

// module_path, settings_path and temp_settings_path from the module's own
// file name; all three empty when the name cannot be had whole or the
// settings file's name would not fit.
void settings_paths_form(HINSTANCE instance) {
    module_path[0] = settings_path[0] = temp_settings_path[0] = '\0';
    char name[radio_text_size];
    const DWORD length = GetModuleFileNameA(instance, name, sizeof name);
    // A name that does not fit comes back cut short, with the buffer's size.
    if (length == 0 || length >= sizeof name) return;
    const std::size_t stem = ends_in_gau(name, length) ? length - ending_length : length;
    if (stem + ending_length >= radio_text_size) return;
    std::memcpy(module_path, name, stem);
    std::memcpy(module_path + stem, settings_ending, sizeof settings_ending);
    for (std::size_t i = 0; module_path[i] != '\0'; ++i)
        settings_path[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(module_path[i])));
    settings_path[stem + ending_length] = '\0';
    std::memcpy(temp_settings_path, module_path, stem);
    std::memcpy(temp_settings_path + stem, temp_settings_ending, sizeof temp_settings_ending);
}

void text_copy(char (&to)[radio_text_size], const char* from) {
    std::strncpy(to, from, radio_text_size - 1);
    to[radio_text_size - 1] = '\0';
}

void settings_read(std::FILE* file) {
    // A name or path line replaces its item, an empty line too; past the end
    // of the file the items keep their values.
    for (int slot = 0; slot < preset_count; ++slot) {
        settings_line_read(file, preset_name[slot]);
        settings_line_read(file, preset_path[slot]);
        std::memcpy(preset_saved_name[slot], preset_name[slot], radio_text_size);
    }

    // The dialog's folder is taken only when it exists: a folder that can
    // be made did not, and is removed again at once. A folder that cannot
    // be made at all is taken as it is.
    char line[settings_line_size];
    if (settings_line_read(file, line) == SettingsLine::text) {
        if (CreateDirectoryA(line, nullptr))
            RemoveDirectoryA(line);
        else
            text_copy(dialog_folder, line);
    }

    SettingsLine outcome = settings_line_read(file, line);
    file_volume = settings_percent(outcome, line, file_volume_default_percent) * 100 + volume_silent;
    outcome = settings_line_read(file, line);
    cd_volume = settings_percent(outcome, line, cd_volume_default_percent) * 100 + volume_silent;
}

// The first install on this computer: the settings file is made with a
// line holding a space, and no preset has a file.
void settings_create() {
    std::FILE* file = settings_path[0] != '\0' ? std::fopen(settings_path, "a+") : nullptr;
    for (auto& path : preset_path) text_copy(path, preset_no_file);
    if (file == nullptr) return;
    std::fprintf(file, "%s\n", " ");
    std::fclose(file);
}

// `path` relative to current_directory when that form names what exists
// (a file, or with `folder` a folder), else `path` as stored.
const char* path_to_write(const char* path, bool folder, char (&relative)[MAX_PATH]) {
    const DWORD attributes = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    if (!PathRelativePathToA(relative, current_directory, FILE_ATTRIBUTE_DIRECTORY, path, attributes)) return path;
    // A line holds at most 255 characters.
    if (std::strlen(relative) >= radio_text_size) return path;
    const bool there = folder ? PathIsDirectoryA(relative) != FALSE : PathFileExistsA(relative) != FALSE;
    return there ? relative : path;
}

void line_write(std::FILE* file, const char* text) { std::fprintf(file, "%s\n", text); }

void volume_write(std::FILE* file, std::int32_t level) {
    char line[16];
    std::snprintf(line, sizeof line, "%3d", (level - volume_silent) / 100);
    line_write(file, line);
}

}  // namespace

void settings_load(HINSTANCE instance) {
    settings_paths_form(instance);
    std::FILE* file = nullptr;
    if (settings_path[0] != '\0') {
        file = std::fopen(settings_path, "r");
        // A save that removed the old file and was stopped before it could
        // rename the new one left the settings in the temporary file.
        if (file == nullptr && errno == ENOENT) file = std::fopen(temp_settings_path, "r");
    }
    if (file == nullptr) {
        settings_create();
        return;
    }
    settings_read(file);
    std::fclose(file);
}

void settings_save() {
    if (module_path[0] == '\0') return;
    const DWORD length = GetCurrentDirectoryA(sizeof current_directory, current_directory);
    if (length == 0 || length >= sizeof current_directory) current_directory[0] = '\0';

    std::FILE* file = std::fopen(temp_settings_path, "w");
    if (file == nullptr) return;
    char relative[MAX_PATH];
    for (int slot = 0; slot < preset_count; ++slot) {
        const bool not_found = std::strcmp(preset_name[slot], preset_file_not_found) == 0;
        line_write(file, not_found ? preset_saved_name[slot] : preset_name[slot]);
        line_write(file, path_to_write(preset_path[slot], false, relative));
    }
    line_write(file, path_to_write(dialog_folder, true, relative));
    volume_write(file, file_volume);
    volume_write(file, cd_volume);

    // Only a file written in full replaces the settings; one that is not is
    // removed, so that it is never taken for the settings of an interrupted
    // save.
    const bool written = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !written) {
        std::remove(temp_settings_path);
        return;
    }
    std::remove(settings_path);
    std::rename(temp_settings_path, settings_path);
}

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
constinit bool settings_replaceable = false;

namespace {

// Percentages taken when a volume line is missing or out of range.
constexpr int file_volume_default_percent = 90;
constexpr int cd_volume_default_percent = 20;

// Lines a save writes.
constexpr int settings_line_count = 2 * preset_count + 3;
// The whole file as a save writes it: every line at most 255 characters and
// its CR LF, and a terminator.
constexpr std::size_t settings_text_size = settings_line_count * (settings_line_size + 1) + 1;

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

void presets_unassign() {
    for (auto& path : preset_path) text_copy(path, preset_no_file);
}

// The first install on this computer: the settings file is made with a
// line holding a space, and no preset has a file.
void settings_create() {
    std::FILE* file = settings_path[0] != '\0' ? std::fopen(settings_path, "a+") : nullptr;
    presets_unassign();
    if (file == nullptr) return;
    std::fprintf(file, "%s\n", " ");
    std::fclose(file);
}

// Whether `file`, read from its start, holds what a save writes: 27 lines,
// the last two of them numbers. It is read to its end.
bool settings_shaped(std::FILE* file) {
    char line[settings_line_size];
    for (int number = 1; number <= settings_line_count; ++number) {
        const SettingsLine outcome = settings_line_read(file, line);
        if (outcome == SettingsLine::end) return false;
        if (number > settings_line_count - 2 && !settings_number_line(line)) return false;
    }
    return settings_line_read(file, line) == SettingsLine::end;
}

// A save that removed the old settings file and was stopped before the new
// one took its name left the settings in the temporary file. They are read
// only when the file has the shape of the settings, and then put in place
// of the settings file, so that the next save does not write over them.
enum class Recovery {
    read,        // the settings were read from the temporary file
    none,        // there is no temporary file, or it is not the settings: nothing was read
    unreadable,  // a temporary file is there but cannot be read
};

Recovery settings_recover() {
    std::FILE* file = std::fopen(temp_settings_path, "r");
    if (file == nullptr) return errno == ENOENT ? Recovery::none : Recovery::unreadable;
    const bool shaped = settings_shaped(file) && std::fseek(file, 0, SEEK_SET) == 0;
    if (shaped) settings_read(file);
    std::fclose(file);
    if (!shaped) return Recovery::none;
    // When it cannot be moved, the temporary file holds the only settings:
    // the kill leaves it as it is.
    settings_replaceable = MoveFileExA(temp_settings_path, settings_path, MOVEFILE_WRITE_THROUGH) != FALSE;
    return Recovery::read;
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

// Appends `text` (at most the 255 characters of a line) and a line end to
// the settings text of `length` bytes.
void line_append(char* settings_text, std::size_t& length, const char* text) {
    const std::size_t size = strnlen(text, settings_line_size - 1);
    std::memcpy(settings_text + length, text, size);
    length += size;
    settings_text[length++] = '\r';
    settings_text[length++] = '\n';
}

void volume_append(char* settings_text, std::size_t& length, std::int32_t level) {
    char line[16];
    std::snprintf(line, sizeof line, "%3d", (volume_level_clamped(level) - volume_silent) / 100);
    line_append(settings_text, length, line);
}

// The settings as the file holds them, each line ended by CR LF; returns
// its length.
std::size_t settings_text_form(char (&settings_text)[settings_text_size]) {
    std::size_t length = 0;
    char relative[MAX_PATH];
    for (int slot = 0; slot < preset_count; ++slot) {
        const bool not_found = std::strcmp(preset_name[slot], preset_file_not_found) == 0;
        line_append(settings_text, length, not_found ? preset_saved_name[slot] : preset_name[slot]);
        line_append(settings_text, length, path_to_write(preset_path[slot], false, relative));
    }
    line_append(settings_text, length, path_to_write(dialog_folder, true, relative));
    volume_append(settings_text, length, file_volume);
    volume_append(settings_text, length, cd_volume);
    settings_text[length] = '\0';
    return length;
}

}  // namespace

void settings_load(HINSTANCE instance) {
    settings_paths_form(instance);
    settings_replaceable = false;
    if (settings_path[0] == '\0') {
        presets_unassign();
        return;
    }
    std::FILE* file = std::fopen(settings_path, "r");
    if (file != nullptr) {
        settings_read(file);
        std::fclose(file);
        settings_replaceable = true;
        return;
    }
    // A settings file that is there but cannot be read now (another program
    // holds it, access is refused, no file can be opened) is not replaced:
    // this flight runs without it.
    if (errno != ENOENT) {
        presets_unassign();
        return;
    }
    const Recovery recovery = settings_recover();
    if (recovery == Recovery::read) return;
    // A temporary file that is there but cannot be read may hold the only
    // settings: nothing is made, and the kill leaves it.
    if (recovery == Recovery::unreadable) {
        presets_unassign();
        return;
    }
    settings_create();
    settings_replaceable = true;
}

void settings_save() {
    if (module_path[0] == '\0' || !settings_replaceable) return;
    const DWORD directory_length = GetCurrentDirectoryA(sizeof current_directory, current_directory);
    if (directory_length == 0 || directory_length >= sizeof current_directory) current_directory[0] = '\0';

    char settings_text[settings_text_size];
    const std::size_t length = settings_text_form(settings_text);

    HANDLE file = CreateFileA(temp_settings_path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    bool whole = WriteFile(file, settings_text, static_cast<DWORD>(length), &written, nullptr) != FALSE &&
                 written == length && FlushFileBuffers(file) != FALSE;
    whole = CloseHandle(file) != FALSE && whole;
    // The new file takes the settings file's name in one step, replacing the
    // old one; the name reaches the disk before the call returns.
    if (whole)
        whole = MoveFileExA(temp_settings_path, settings_path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
                FALSE;
    // A temporary file that is not whole, or was not put in place, is not
    // left to be taken for the settings of an interrupted save.
    if (!whole) DeleteFileA(temp_settings_path);
}

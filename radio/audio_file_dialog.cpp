#include "radio/audio_file_dialog.h"

#include <cstring>

#include "platform/windows_api.h"

constinit char dialog_path[radio_text_size] = {};
constinit char dialog_title[radio_text_size] = {};

namespace {

// Pairs of a shown name and its patterns, ended by an empty text (the
// literal's own terminator).
constexpr char audio_file_filter[] =
    "Audio (*.mid;*.mp3;*.wav;*.wma)\0*.mid;*.mp3;*.wav;*.wma\0"
    "All Files (*.*)\0*.*\0";
constexpr char audio_file_dialog_title[] = "Select Audio File";
// Read-only box hidden, the current directory left alone, only an existing
// file in an existing folder, no network button.
constexpr DWORD audio_file_dialog_flags =
    OFN_READONLY | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NONETWORKBUTTON;
static_assert(audio_file_dialog_flags == 0x2180D);

}  // namespace

std::int32_t choose_audio_file() {
    dialog_path[0] = '\0';
    dialog_title[0] = '\0';

    OPENFILENAMEA record = {};
    // The record in its first, 76-byte form, which every version of the
    // dialog takes.
    record.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    record.hwndOwner = GetActiveWindow();
    record.lpstrFilter = audio_file_filter;
    record.nFilterIndex = 1;
    record.lpstrFile = dialog_path;
    record.nMaxFile = radio_text_size;
    record.lpstrFileTitle = dialog_title;
    record.nMaxFileTitle = radio_text_size;
    record.lpstrInitialDir = dialog_folder;
    record.lpstrTitle = audio_file_dialog_title;
    record.Flags = audio_file_dialog_flags;
    if (!GetOpenFileNameA(&record)) {
        // A path too long for the buffer leaves the size it needed there.
        dialog_path[0] = '\0';
        dialog_title[0] = '\0';
        return 0;
    }

    // The folder is what comes before the file's name, its final backslash
    // included.
    const std::size_t path_length = strnlen(dialog_path, radio_text_size - 1);
    const std::size_t title_length = strnlen(dialog_title, radio_text_size - 1);
    const std::size_t folder_length = title_length <= path_length ? path_length - title_length : 0;
    std::memcpy(dialog_folder, dialog_path, folder_length);
    dialog_folder[folder_length] = '\0';
    return 1;
}

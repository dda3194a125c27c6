// The open-file dialog in which the user chooses an audio file for a
// preset. It opens in dialog_folder and leaves dialog_folder at the chosen
// file's folder.
#pragma once

#include <cstdint>

#include "radio/radio_state.h"

// The chosen file's full path, and its name with its extension.
extern char dialog_path[radio_text_size];
extern char dialog_title[radio_text_size];

// Shows the dialog, owned by the active window, with the filters "Audio
// (*.mid;*.mp3;*.wav;*.wma)" and "All Files (*.*)", the title "Select Audio
// File" and a file that must exist. Returns 1 when the user chose a file
// (dialog_path, dialog_title and dialog_folder then name it), 0 when the
// dialog was cancelled or failed (both buffers are then empty).
std::int32_t choose_audio_file();

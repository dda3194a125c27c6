// The radio's whole state: module-wide variables that hold their load values
// until the controls, the settings reader or the CD player change them.
// Installing or killing the gauge resets none of them.
#pragma once

#include <cstdint>

#include "platform/windows_api.h"

// Modes of radio_mode.
enum RadioMode : std::int32_t {
    radio_mode_cd = 0,
    radio_mode_fm = 1,
    radio_mode_am = 2,
};

// Preset slots: 0 to 5 are FM presets 1 to 6, 6 to 11 AM presets 1 to 6.
constexpr int preset_count = 12;
// Every text the radio keeps (paths, names, folders): 255 characters and a
// terminator.
constexpr int radio_text_size = 256;

// Volume levels are in hundredths of a decibel: -10000 silence, 0 full.
constexpr std::int32_t volume_silent = -10000;
constexpr std::int32_t volume_full = 0;

// `level` within silence and full volume: the volume buttons may step up to
// 149 past either end, the settings file keeps only the range itself.
std::int32_t volume_level_clamped(std::int32_t level);

extern std::int32_t power_on;        // 0 off, 1 on
extern std::int32_t radio_mode;      // RadioMode
extern std::int32_t current_preset;  // 0 to 5: the selected preset button, 0 for button 1
extern std::int32_t display_index;   // caption image: 0 CD, current_preset + 1 FM, current_preset + 7 AM
extern std::int32_t paused;          // 0, 1
extern std::int32_t door_open;       // 1 while the radio has opened the CD drive's door
extern std::int32_t file_volume;     // volume of the FM and AM modes
extern std::int32_t cd_volume;       // volume of the CD mode

// The click sound loaded at install; null when the radio clicks silently.
extern IDirectSoundBuffer* click_sound;

extern char preset_path[preset_count][radio_text_size];
extern char preset_name[preset_count][radio_text_size];
extern char preset_saved_name[preset_count][radio_text_size];
// What the file player prepared for each preset: the path to play, or null.
extern const char* preset_playable[preset_count];

// The folder the assignment dialog opens in.
extern char dialog_folder[radio_text_size];

// The radio's state with its values when the module is loaded: off, in the CD
// mode, preset 1, not paused, the door as the radio found it, the FM and AM
// volume at -20 dB and the CD volume at -80 dB, no click sound and no presets.
#include "radio/radio_state.h"

constinit std::int32_t power_on = 0;
constinit std::int32_t radio_mode = radio_mode_cd;
constinit std::int32_t current_preset = 0;
constinit std::int32_t display_index = 0;
constinit std::int32_t paused = 0;
constinit std::int32_t door_open = 0;
constinit std::int32_t file_volume = -2000;
constinit std::int32_t cd_volume = -8000;

constinit IDirectSoundBuffer* click_sound = nullptr;

constinit char preset_path[preset_count][radio_text_size] = {};
constinit char preset_name[preset_count][radio_text_size] = {};
constinit char preset_saved_name[preset_count][radio_text_size] = {};
constinit const char* preset_playable[preset_count] = {};

constinit char dialog_folder[radio_text_size] = ".\\Sound\\";

std::int32_t volume_level_clamped(std::int32_t level) {
    return level < volume_silent ? volume_silent : level > volume_full ? volume_full : level;
}

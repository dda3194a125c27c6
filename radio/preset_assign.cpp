/*
 * Fills the per-slot path, name and playable tables that the preset buttons and tooltips read, at
 * install after settings_load and media_create, and again on each assignment.
 */
#include "radio/preset_assign.h"

#include <cstring>

#include "radio/audio_file_dialog.h"
#include "radio/media_player.h"
#include "radio/preset_texts.h"
#include "radio/radio_state.h"

void presets_validate() {
    for (int slot = 0; slot < preset_count; ++slot) {
        preset_playable[slot] = media_prepare(preset_path[slot]);
        if (preset_playable[slot] != nullptr) continue;
        const char* name = std::strcmp(preset_path[slot], preset_no_file) == 0 ? preset_no_file : preset_file_not_found;
        // The + 1 takes the terminating null along, 18 bytes for "No file assigned.".
        std::memcpy(preset_name[slot], name, std::strlen(name) + 1);
    }
}

const char* preset_assign(int slot) {
    if (slot < 0 || slot >= preset_count || !choose_audio_file()) return nullptr;
    // Tried from the dialog's buffer first, so a file that fails never overwrites the slot's old
    // path.
    if (media_prepare(dialog_path) != nullptr) {
        std::memcpy(preset_path[slot], dialog_path, radio_text_size);
        std::memcpy(preset_name[slot], dialog_title, radio_text_size);
        // What plays is the slot's own copy of the path, which outlives the
        // dialog's buffer.
        preset_playable[slot] = media_prepare(preset_path[slot]);
    } else {
        // With null here play_slot skips the slot, although its old path is kept.
        preset_playable[slot] = nullptr;
    }
    return preset_playable[slot];
}

#include "radio/radio_lifecycle.h"

#include "platform/windows_api.h"
#include "radio/cd_player.h"
#include "radio/click_sound.h"
#include "radio/media_player.h"
#include "radio/mixer_volume.h"
#include "radio/preset_assign.h"
#include "radio/radio_display.h"
#include "radio/radio_state.h"
#include "radio/settings_file.h"

namespace {

// The click plays 5 dB below the sound as recorded.
constexpr std::int32_t click_volume = -500;

}  // namespace

void GAUGE_CALL radio_gauge_callback(GaugeHeader* gauge, std::int32_t message, std::uint32_t extra) {
    switch (message) {
        case panel_service_pre_install: radio_install(extra); break;
        case panel_service_pre_update: radio_update(gauge); break;
        case panel_service_pre_kill: radio_kill(); break;
        default: break;
    }
}

// The back ends in the order they depend on one another. The power, mode,
// preset, pause and door state are left as they are: after the first install
// of a load the radio is off, in the CD mode, on preset 1, and nothing plays.
void radio_install(std::uint32_t instance) {
    const auto module = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(instance));
    // The settings file beside the module: presets, dialog folder, volumes.
    settings_load(module);

    // The click sound; this also initialises COM on the panel thread.
    sound_device_create(module);
    click_sound = sound_buffer_load("CLICK_RCD");
    sound_buffer_set_volume(click_sound, click_volume);

    // The file player, then the presets rendered into its first graph.
    media_create(module, 0, 0, 0, 0);
    presets_validate();
    media_set_volume(file_volume);

    cd_open_device();
    mixer_volume_open();
    mixer_volume_set(cd_volume);
    cd_stop();
}

// The track display polls the CD drive in its own callback during the same
// update.
void radio_update(GaugeHeader* gauge) { apply_visibility(gauge->element_list[0]); }

// Every back end is closed whatever the others do.
void radio_kill() {
    settings_save();
    mixer_volume_close();
    cd_stop();
    cd_close_device();
    media_destroy();
    sound_buffer_release(click_sound);
    click_sound = nullptr;
    sound_device_release();
    // A thread whose COM was set up in another mode before the install was
    // not initialised by it, and is not uninitialised either.
    if (com_initialized) {
        CoUninitialize();
        com_initialized = false;
    }
}

#include "radio/radio_lifecycle.h"

#include "platform/windows_api.h"
#include "radio/cd_player.h"
#include "radio/click_sound.h"
#include "radio/mixer_volume.h"
#include "radio/radio_display.h"
#include "radio/radio_state.h"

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
    // (The settings file is read first, with the same instance handle.)

    // The click sound; this also initialises COM on the panel thread.
    sound_device_create(module);
    click_sound = sound_buffer_load("CLICK_RCD");
    sound_buffer_set_volume(click_sound, click_volume);

    // (Then the audio file player is created, the presets are validated and
    // the file volume is set.)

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
    // (The settings file is written first.)
    mixer_volume_close();
    cd_stop();
    cd_close_device();
    // (Then the audio file player is destroyed.)
    sound_buffer_release(click_sound);
    sound_device_release();
    // A thread whose COM was set up in another mode before the install was
    // not initialised by it, and is not uninitialised either.
    if (com_initialized) {
        CoUninitialize();
        com_initialized = false;
    }
}

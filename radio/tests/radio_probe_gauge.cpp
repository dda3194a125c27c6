// A test build of the radio: the radio's own element chain, buttons, state
// and back ends under a header whose gauge callback also takes messages of the tests'
// own, which set the radio state and call the back-end operations directly,
// as the radio's buttons will. Each operation's result goes to the host as a
// key event whose id is the message's, so scripts check it in both builds.
// Messages 2, 6 and 12 go to the radio's gauge callback unchanged.
#include "frame/gauge_routines.h"
#include "radio/audio_file_dialog.h"
#include "radio/cd_player.h"
#include "radio/click_sound.h"
#include "radio/media_player.h"
#include "radio/mixer_volume.h"
#include "radio/radio_controls.h"
#include "radio/radio_display.h"
#include "radio/radio_lifecycle.h"
#include "radio/radio_state.h"

namespace {

enum ProbeMessage : std::int32_t {
    // The radio state; extra is the new value.
    set_power = 1000,
    set_mode = 1001,  // also selects the caption of the mode and preset
    set_preset = 1002,
    set_paused = 1003,
    set_cd_volume = 1004,  // also sets the mixer, as the volume buttons do in the CD mode
    set_file_volume = 1005,
    // The CD player; each reports its result.
    play_track = 1010,  // extra: the track
    stop_cd = 1011,
    open_door = 1012,
    close_door = 1013,
    has_audio_disc = 1014,
    open_device = 1015,
    close_device = 1016,
    // The click sound: whether there is one, and a click.
    has_click_sound = 1020,
    click = 1021,
    set_click_volume = 1022,  // extra: the volume
    // The mixer.
    mixer_open = 1030,
    mixer_close = 1031,
    // The CD player's state.
    report_current_track = 1040,
    report_cd_playing = 1041,
    // The assignment dialog: 1 when a file was chosen, 0 when it was cancelled.
    choose_file = 1050,
    // The file player's state: whether a file plays, and how many
    // temporary files it keeps.
    report_media_playing = 1060,
    report_media_temp_files = 1061,
};

void report(std::int32_t message, std::uint32_t result) {
    frame::host().trigger_key_event(static_cast<std::uint32_t>(message), result);
}

void select_caption() {
    display_index = radio_mode == radio_mode_cd   ? 0
                    : radio_mode == radio_mode_fm ? current_preset + 1
                                                  : current_preset + 7;
}

}  // namespace

void GAUGE_CALL radio_probe_callback(GaugeHeader* gauge, std::int32_t message, std::uint32_t extra) {
    const auto value = static_cast<std::int32_t>(extra);
    switch (message) {
        case set_power: power_on = value; break;
        case set_mode:
            radio_mode = value;
            select_caption();
            break;
        case set_preset:
            current_preset = value;
            select_caption();
            break;
        case set_paused: paused = value; break;
        case set_cd_volume:
            cd_volume = value;
            mixer_volume_set(cd_volume);
            break;
        case set_file_volume: file_volume = value; break;
        case play_track: report(message, cd_play_track(extra)); break;
        case stop_cd: report(message, cd_stop()); break;
        case open_door: report(message, cd_door_open()); break;
        case close_door: report(message, cd_door_close()); break;
        case has_audio_disc: report(message, cd_has_audio_disc()); break;
        case open_device: report(message, cd_open_device()); break;
        case close_device: report(message, cd_close_device()); break;
        case has_click_sound: report(message, click_sound != nullptr); break;
        case click: report(message, sound_buffer_play(click_sound, 0)); break;
        case set_click_volume: report(message, sound_buffer_set_volume(click_sound, value)); break;
        case mixer_open: report(message, mixer_volume_open()); break;
        case mixer_close: report(message, mixer_volume_close()); break;
        case report_current_track: report(message, static_cast<std::uint32_t>(cd_current_track)); break;
        case report_cd_playing: report(message, static_cast<std::uint32_t>(cd_playing)); break;
        case choose_file: report(message, static_cast<std::uint32_t>(choose_audio_file())); break;
        case report_media_playing: report(message, media_playing ? 1 : 0); break;
        case report_media_temp_files: report(message, static_cast<std::uint32_t>(media_temp_file_count)); break;
        default: radio_gauge_callback(gauge, message, extra);
    }
}

using radio_probe_routines = frame::Routines700<radio_gauge>;
constinit GaugeHeader700 radio_gauge = frame::gauge_header_700<radio_probe_routines>(
    "tunebox", radio_elements, 98, radio_mouse_rects.data(), radio_probe_callback);

extern "C" {
constinit LinkageRecord Linkage = frame::module_linkage(&radio_gauge.header);
}

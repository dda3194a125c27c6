// The radio's buttons. The sixteen groups are one table in face-plate
// order; the mouse rectangle list is laid out from it, each button its own
// area with a tooltip and one child box at the area's corner. The six
// preset buttons share one handler and one tooltip callback over the preset
// number, and one tooltip text made from it.
#include "radio/radio_controls.h"

#include <cstddef>
#include <utility>

#include "platform/windows_api.h"
#include "radio/cd_player.h"
#include "radio/click_sound.h"
#include "radio/media_player.h"
#include "radio/mixer_volume.h"
#include "radio/preset_assign.h"
#include "radio/radio_state.h"

namespace {

// The FM and AM presets of button n (1 to 6) are slots n - 1 and n + 5; the
// caption of FM preset n is n, of AM preset n is n + 6, of the CD mode 0.
constexpr int am_slot_offset = 6;
constexpr int am_caption_offset = 6;
constexpr std::int32_t volume_step = 150;

// -- the back ends, as the handlers use them

// One click, played from where the buffer stands.
void click() { sound_buffer_play(click_sound, 0); }

// Starts a slot's file, repeating, when it can play.
void play_slot(int slot) {
    if (preset_playable[slot] != nullptr) media_play(preset_playable[slot], 1);
}

int selected_slot() { return radio_mode == radio_mode_am ? current_preset + am_slot_offset : current_preset; }

// The selected preset of the mode: a CD track, or a slot's file.
void play_selected_preset() {
    if (radio_mode == radio_mode_cd)
        cd_play_track(static_cast<std::uint32_t>(current_preset + 1));
    else
        play_slot(selected_slot());
}

void stop_mode_source() {
    if (radio_mode == radio_mode_cd)
        cd_stop();
    else
        media_stop();
}

// The FM and AM mode buttons: the CD and the file stop, the mode and its
// caption are chosen, and the radio, when on, plays the mode's preset.
void select_file_mode(RadioMode mode) {
    click();
    cd_stop();
    media_stop();
    radio_mode = mode;
    paused = 0;
    display_index = current_preset + 1 + (mode == radio_mode_am ? am_caption_offset : 0);
    if (power_on == 1) play_slot(selected_slot());
}

// The level moves by one step while it has not yet reached the end it moves
// towards, so it may end up to 149 past either end.
void step_volume(std::int32_t step) {
    if (power_on != 1) return;
    std::int32_t& level = radio_mode == radio_mode_cd ? cd_volume : file_volume;
    if (step < 0 && level <= volume_silent) return;
    if (step > 0 && level >= volume_full) return;
    level += step;
    if (radio_mode == radio_mode_cd)
        mixer_volume_set(level);
    else
        media_set_volume(level);
}

// -- preset buttons, n from 1 to 6

void preset_left_click(int n) {
    click();
    current_preset = n - 1;
    paused = 0;
    media_stop();
    if (radio_mode == radio_mode_cd) {
        display_index = 0;
        if (power_on == 1) cd_play_track(static_cast<std::uint32_t>(n));
        return;
    }
    const bool am = radio_mode == radio_mode_am;
    display_index = n + (am ? am_caption_offset : 0);
    if (power_on == 1) play_slot(n - 1 + (am ? am_slot_offset : 0));
}

// Assigns a file to the preset through the open-file dialog and plays what
// the assignment gives; a cancelled dialog leaves the preset selected and
// silent. No click: the dialog opens at once.
void preset_right_click(int n) {
    if (radio_mode == radio_mode_cd || power_on != 1) return;
    const bool am = radio_mode == radio_mode_am;
    current_preset = n - 1;
    paused = 0;
    display_index = n + (am ? am_caption_offset : 0);
    media_stop();
    if (const char* path = preset_assign(n - 1 + (am ? am_slot_offset : 0)); path != nullptr) media_play(path, 1);
}

template <int n>
std::uint32_t GAUGE_CALL preset_click(void*, std::uint32_t event_flags) {
    static_assert(n >= 1 && n <= 6);
    if (event_flags == mouse_left_single)
        preset_left_click(n);
    else if (event_flags == mouse_right_single)
        preset_right_click(n);
    return 1;
}

template <int n>
const char* GAUGE_CALL preset_tooltip_text(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                           std::uint32_t) {
    static_assert(n >= 1 && n <= 6);
    if (radio_mode == radio_mode_fm) return preset_name[n - 1];
    if (radio_mode == radio_mode_am) return preset_name[n - 1 + am_slot_offset];
    if (cd_playing) return "";
    return cd_has_audio_disc() ? "" : "Audio CD not installed.";
}

// "%8!s!n - %(n+1)!s!": the mode's label, the button's number, the preset's
// name or the CD's state.
template <int n>
constexpr char preset_tooltip_format[] = {'%', '8', '!', 's', '!', '0' + n, ' ', '-', ' ',
                                          '%', '1' + n, '!', 's', '!', '\0'};

// -- the button table

struct Box {
    std::int32_t x, y, width, height;
};

// Tooltips with inserts carry all nine argument records; the others none.
enum Inserts : bool { no_inserts = false, nine_inserts = true };

struct ButtonGroup {
    Box parent;  // on the face plate
    const char* tooltip;
    Inserts inserts;
    std::int32_t child_width, child_height;  // the child box starts at the parent's corner
    std::int32_t cursor;
    std::uint32_t event_flags;
    MouseHandler handler;
};

constexpr std::int32_t hand = cursor_hand;
constexpr std::int32_t up = cursor_up_arrow;
constexpr std::int32_t down = cursor_down_arrow;
constexpr std::uint32_t left = mouse_left_single;
constexpr std::uint32_t left_right = mouse_left_single | mouse_right_single;
constexpr std::uint32_t held = mouse_left_single | mouse_down_repeat;

template <int n>
constexpr ButtonGroup preset_button(std::int32_t x, std::int32_t child_width) {
    return {{x, 100, 36, 47}, preset_tooltip_format<n>, nine_inserts, child_width, 47, hand, left_right,
            preset_click<n>};
}

// The children of presets 2 to 5 are narrower than their areas, so that the
// bottom row's clickable boxes do not overlap: pause 120-143, presets
// 145-180, 181-214, 215-248, 249-280, 281-315, 316-351, tracks 352-375 and
// 376-399.
constexpr ButtonGroup radio_buttons[radio_button_count] = {
    // parent box         tooltip                    inserts    child   cursor events handler
    {{410, 0, 66, 46},   "Power On/Off (%1!s!)",    nine_inserts, 66, 46, hand, left, power_click},
    {{0, 0, 63, 48},     "Open/Close CD Door",      no_inserts,   63, 48, hand, left, door_click},
    {{408, 48, 68, 23},  "Mode Select - CD Player", no_inserts,   68, 23, hand, left, mode_cd_click},
    {{408, 71, 68, 23},  "Mode Select - FM Radio",  no_inserts,   68, 23, hand, left, mode_fm_click},
    {{408, 94, 68, 23},  "Mode Select - AM Radio",  no_inserts,   68, 23, hand, left, mode_am_click},
    preset_button<1>(145, 36),
    preset_button<2>(181, 34),
    preset_button<3>(215, 34),
    preset_button<4>(249, 32),
    preset_button<5>(281, 35),
    preset_button<6>(316, 36),
    {{0, 85, 51, 34},    "Decrease Volume Level",   no_inserts,   51, 34, down, held, volume_down_click},
    {{0, 51, 51, 33},    "Increase Volume Level",   no_inserts,   51, 33, up,   held, volume_up_click},
    {{352, 100, 24, 47}, "Previous CD Track",       no_inserts,   24, 47, down, left, previous_track_click},
    {{376, 100, 24, 47}, "Next CD Track",           no_inserts,   24, 47, up,   left, next_track_click},
    {{120, 100, 24, 47}, "Pause On/Off (%9!s!)",    nine_inserts, 24, 47, hand, left, pause_click},
};

// -- the list laid out from the table

constexpr MouseRect whole_gauge_parent() { return {.type = mouse_parent, .cursor = cursor_none}; }
constexpr MouseRect end_of_parent() { return {.type = mouse_end_of_parent, .cursor = cursor_none}; }
constexpr MouseRect end_of_list() { return {.type = mouse_end_of_list, .cursor = cursor_none}; }

constexpr MouseRect group_record(const ButtonGroup& group, int record) {
    switch (record) {
        case 0:
            return {.type = mouse_parent,
                    .x = group.parent.x, .y = group.parent.y,
                    .width = group.parent.width, .height = group.parent.height,
                    .cursor = cursor_none};
        case 1:
            return {.type = mouse_tooltip,
                    .cursor = cursor_none,
                    .argument_count = group.inserts ? std::uint32_t{radio_tooltip_argument_count} : 0,
                    .tooltip_text = group.tooltip,
                    .arguments = group.inserts ? radio_tooltip_arguments : nullptr};
        case 2:
            return {.type = mouse_child,
                    .x = 0, .y = 0, .width = group.child_width, .height = group.child_height,
                    .cursor = group.cursor,
                    .event_flags = group.event_flags,
                    .handler = group.handler};
        default: return end_of_parent();
    }
}

template <std::size_t... record>
constexpr std::array<MouseRect, radio_mouse_rect_count> lay_out(std::index_sequence<record...>) {
    return {whole_gauge_parent(), group_record(radio_buttons[record / 4], record % 4)..., end_of_parent(),
            end_of_list()};
}

}  // namespace

constinit TooltipArgument radio_tooltip_arguments[radio_tooltip_argument_count] = {
    {.callback = power_state_text},
    {.callback = preset_tooltip_text<1>},
    {.callback = preset_tooltip_text<2>},
    {.callback = preset_tooltip_text<3>},
    {.callback = preset_tooltip_text<4>},
    {.callback = preset_tooltip_text<5>},
    {.callback = preset_tooltip_text<6>},
    {.callback = mode_label_text},
    {.callback = pause_state_text},
};

constinit std::array<MouseRect, radio_mouse_rect_count> radio_mouse_rects =
    lay_out(std::make_index_sequence<4 * radio_button_count>());

// -- handlers

std::uint32_t GAUGE_CALL power_click(void*, std::uint32_t) {
    click();
    if (power_on == 1) {
        power_on = 0;
        stop_mode_source();
    } else {
        play_selected_preset();
        power_on = 1;
    }
    paused = 0;
    return 1;
}

std::uint32_t GAUGE_CALL door_click(void*, std::uint32_t) {
    if (power_on == 1 && radio_mode == radio_mode_cd) {
        if (door_open == 1) {
            cd_door_close();
            door_open = 0;
        } else {
            cd_stop();
            cd_door_open();
            door_open = 1;
        }
    }
    paused = 0;
    return 1;
}

std::uint32_t GAUGE_CALL mode_cd_click(void*, std::uint32_t) {
    click();
    display_index = 0;
    paused = 0;
    media_stop();
    if (power_on == 1) cd_play_track(static_cast<std::uint32_t>(current_preset + 1));
    radio_mode = radio_mode_cd;
    return 1;
}

std::uint32_t GAUGE_CALL mode_fm_click(void*, std::uint32_t) {
    select_file_mode(radio_mode_fm);
    return 1;
}

std::uint32_t GAUGE_CALL mode_am_click(void*, std::uint32_t) {
    select_file_mode(radio_mode_am);
    return 1;
}

std::uint32_t GAUGE_CALL volume_down_click(void*, std::uint32_t) {
    step_volume(-volume_step);
    return 1;
}

std::uint32_t GAUGE_CALL volume_up_click(void*, std::uint32_t) {
    step_volume(volume_step);
    return 1;
}

// Track 0 is the disc's last track, and a track past the last falls back
// to track 1 (the CD player's rule).
std::uint32_t GAUGE_CALL previous_track_click(void*, std::uint32_t) {
    click();
    if (radio_mode == radio_mode_cd && power_on == 1) cd_play_track(static_cast<std::uint32_t>(cd_current_track - 1));
    paused = 0;
    return 1;
}

std::uint32_t GAUGE_CALL next_track_click(void*, std::uint32_t) {
    click();
    if (radio_mode == radio_mode_cd && power_on == 1) cd_play_track(static_cast<std::uint32_t>(cd_current_track + 1));
    paused = 0;
    return 1;
}

// Pausing stops the source; resuming starts the file from its beginning or
// the CD track from its start.
std::uint32_t GAUGE_CALL pause_click(void*, std::uint32_t) {
    click();
    if (power_on != 1) {
        paused = 0;
    } else if (paused == 1) {
        if (radio_mode == radio_mode_cd)
            cd_play_track(static_cast<std::uint32_t>(cd_current_track));
        else
            play_slot(selected_slot());
        paused = 0;
    } else {
        stop_mode_source();
        paused = 1;
    }
    return 1;
}

// -- tooltip inserts

const char* GAUGE_CALL power_state_text(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                        std::uint32_t) {
    return power_on == 1 ? "on" : "off";
}

const char* GAUGE_CALL mode_label_text(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                       std::uint32_t) {
    if (radio_mode == radio_mode_fm) return "FM Preset #";
    if (radio_mode == radio_mode_am) return "AM Preset #";
    return "CD Player Track #";
}

const char* GAUGE_CALL pause_state_text(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                        std::uint32_t) {
    return paused == 1 ? "on" : "off";
}

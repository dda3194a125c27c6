// The radio's sixteen buttons: the mouse rectangle list with a tooltip for
// each button, the callbacks that fill the tooltips' inserts, and the mouse
// handlers that change the radio state and drive the back ends (the CD
// player, the audio file player, the click sound, the mixer and the preset
// assignment dialog).
#pragma once

#include <array>
#include <cstdint>

#include "frame/gauge_records.h"

// A parent record for the whole gauge, sixteen button groups (parent box,
// tooltip, one child box, end of parent), the end of the whole gauge's
// parent and the end of the list.
constexpr int radio_button_count = 16;
constexpr int radio_mouse_rect_count = 1 + 4 * radio_button_count + 2;
extern std::array<MouseRect, radio_mouse_rect_count> radio_mouse_rects;

// The one array of argument records that every tooltip with inserts points
// at: %1!s! the power state, %2!s! to %7!s! the names of presets 1 to 6,
// %8!s! the mode's label, %9!s! the pause state.
constexpr int radio_tooltip_argument_count = 9;
extern TooltipArgument radio_tooltip_arguments[radio_tooltip_argument_count];

// Mouse handlers: the host's click point (unused) and event flags; each
// returns 1. The six preset buttons' handlers, preset_click for preset n,
// and their tooltip callbacks, preset_tooltip_text, are one definition each
// over the preset number, reached through the list and the argument records.
std::uint32_t GAUGE_CALL power_click(void* point, std::uint32_t event_flags);
std::uint32_t GAUGE_CALL door_click(void* point, std::uint32_t event_flags);
std::uint32_t GAUGE_CALL mode_cd_click(void* point, std::uint32_t event_flags);
std::uint32_t GAUGE_CALL mode_fm_click(void* point, std::uint32_t event_flags);
std::uint32_t GAUGE_CALL mode_am_click(void* point, std::uint32_t event_flags);
std::uint32_t GAUGE_CALL volume_down_click(void* point, std::uint32_t event_flags);
std::uint32_t GAUGE_CALL volume_up_click(void* point, std::uint32_t event_flags);
std::uint32_t GAUGE_CALL previous_track_click(void* point, std::uint32_t event_flags);
std::uint32_t GAUGE_CALL next_track_click(void* point, std::uint32_t event_flags);
std::uint32_t GAUGE_CALL pause_click(void* point, std::uint32_t event_flags);

// Tooltip argument callbacks: the host's six words (unused); each returns a
// literal or a module-wide text.
const char* GAUGE_CALL power_state_text(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                        std::uint32_t);
const char* GAUGE_CALL mode_label_text(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                       std::uint32_t);
const char* GAUGE_CALL pause_state_text(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                        std::uint32_t);

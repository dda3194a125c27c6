// What the radio draws: the face plate and the ten elements drawn over it in
// one chain, the callbacks that choose what each shows, and the rule by which
// they are shown and hidden.
#pragma once

#include <cstdint>

#include "frame/gauge_records.h"

// The gauge that every element names; its header is the radio's gauge.
extern GaugeHeader700 radio_gauge;

// The chain, in drawing order: each element's next-element list holds the
// following element only; the last has none.
extern v700::StaticImageElement face_plate;    // 0
extern v700::IconElement pause_light;          // 1
extern v700::IconElement volume_buttons_lit;   // 2
extern v700::IconElement power_light;          // 3
extern v700::IconElement station_caption;      // 4
extern v700::IconElement preset_numbers;       // 5
extern v700::IconElement mode_buttons;         // 6
extern v700::NeedleElement volume_pointer_off; // 7
extern v700::StringElement track_display;      // 8
extern v700::NeedleElement volume_pointer_on;  // 9
extern v700::IconElement power_button_symbol;  // 10

// The gauge header's element list: the face plate, then the end.
extern ElementHeader* radio_elements[];

// Element values, called by the host on every update; none changes state.
double GAUGE_CALL pause_light_value(ElementHeader* element);
double GAUGE_CALL power_light_value(ElementHeader* element);
double GAUGE_CALL caption_value(ElementHeader* element);
double GAUGE_CALL preset_numbers_value(ElementHeader* element);
double GAUGE_CALL mode_buttons_value(ElementHeader* element);
double GAUGE_CALL volume_pointer_value(ElementHeader* element);

// Sets (hide) or clears (show) the mask's bits in the image flags of the
// element `index` steps along the chain from `first` (index 0 is `first`).
// An index past the end of the chain changes nothing.
void hide_element(ElementHeader* first, std::uint32_t index, std::uint32_t mask);
void show_element(ElementHeader* first, std::uint32_t index, std::uint32_t mask);
// Shows and hides elements 1 to 9 from the radio state: with the radio off
// only the face plate, the power button symbol and the pointer of element 7
// are drawn; with it on elements 1 to 6 and the pointer of element 9, and
// the track number while a CD plays in the CD mode.
void apply_visibility(ElementHeader* first);

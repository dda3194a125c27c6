#include "radio/radio_display.h"

#include "radio/cd_player.h"
#include "radio/radio_state.h"

namespace {

// Chain positions of the elements that apply_visibility shows and hides.
enum ChainIndex : std::uint32_t {
    pause_light_index = 1,
    mode_buttons_index = 6,
    volume_pointer_off_index = 7,
    track_display_index = 8,
    volume_pointer_on_index = 9,
};

// Declared hidden: everything but the face plate and the power button symbol
// waits for the first update to be shown.
constexpr std::uint32_t hidden_icon_flags = image_hidden | 0x7;
constexpr std::uint32_t preset_digits_off = 6;  // the image that marks no digit
constexpr std::uint32_t mode_buttons_off = 3;   // the image that lights no button

}  // namespace


constinit ElementHeader* face_plate_next[] = {&pause_light.header, nullptr};
constinit ElementHeader* pause_light_next[] = {&volume_buttons_lit.header, nullptr};
constinit ElementHeader* volume_buttons_lit_next[] = {&power_light.header, nullptr};
constinit ElementHeader* power_light_next[] = {&station_caption.header, nullptr};
constinit ElementHeader* station_caption_next[] = {&preset_numbers.header, nullptr};
constinit ElementHeader* preset_numbers_next[] = {&mode_buttons.header, nullptr};
constinit ElementHeader* mode_buttons_next[] = {&volume_pointer_off.header, nullptr};
constinit ElementHeader* volume_pointer_off_next[] = {&track_display.header, nullptr};
constinit ElementHeader* track_display_next[] = {&volume_pointer_on.header, nullptr};
constinit ElementHeader* volume_pointer_on_next[] = {&power_button_symbol.header, nullptr};

constinit v700::StaticImageElement face_plate = {
    .header = {
        .kind = element_static_image,
        .bitmap_id = 4096,
        .x = 0, .y = 0,
        .gauge = &radio_gauge.header,
        .next_elements = face_plate_next,
        .image_flags = 0x4001,
    },
};

constinit v700::IconElement pause_light = {
    .header = {
        .kind = element_icon,
        .bitmap_id = 17669,
        .x = 125, .y = 113,
        .gauge = &radio_gauge.header,
        .next_elements = pause_light_next,
        .image_flags = hidden_icon_flags,
    },
    .bitmap_count = 2,
    .callback = pause_light_value,
};

// The lit faces of the two volume buttons and their label, over black.
constinit v700::IconElement volume_buttons_lit = {
    .header = {
        .kind = element_icon,
        .bitmap_id = 13824,
        .x = 0, .y = 0,
        .gauge = &radio_gauge.header,
        .next_elements = volume_buttons_lit_next,
        .image_flags = hidden_icon_flags,
    },
    .bitmap_count = 1,
    .callback = nullptr,
};

constinit v700::IconElement power_light = {
    .header = {
        .kind = element_icon,
        .bitmap_id = 13568,
        .x = 378, .y = 59,
        .gauge = &radio_gauge.header,
        .next_elements = power_light_next,
        .image_flags = hidden_icon_flags,
    },
    .bitmap_count = 1,
    .callback = power_light_value,
};

// Image 0 the CD caption, 1 to 6 the FM presets, 7 to 12 the AM presets.
constinit v700::IconElement station_caption = {
    .header = {
        .kind = element_icon,
        .bitmap_id = 12288,
        .x = 136, .y = 58,
        .gauge = &radio_gauge.header,
        .next_elements = station_caption_next,
        .image_flags = hidden_icon_flags,
    },
    .bitmap_count = 13,
    .callback = caption_value,
};

// Image i marks digit i + 1 of the preset row; image 6 marks none.
constinit v700::IconElement preset_numbers = {
    .header = {
        .kind = element_icon,
        .bitmap_id = 9472,
        .x = 150, .y = 111,
        .gauge = &radio_gauge.header,
        .next_elements = preset_numbers_next,
        .image_flags = hidden_icon_flags,
    },
    .bitmap_count = 7,
    .callback = preset_numbers_value,
};

// Image 0 lights the CD button, 1 the FM button, 2 the AM button, 3 none.
constinit v700::IconElement mode_buttons = {
    .header = {
        .kind = element_icon,
        .bitmap_id = 8192,
        .x = 417, .y = 49,
        .gauge = &radio_gauge.header,
        .next_elements = mode_buttons_next,
        .image_flags = hidden_icon_flags,
    },
    .bitmap_count = 4,
    .callback = mode_buttons_value,
};

// The knob's pointer turns clockwise from the left (silence) through the top
// (-50 dB) to the right (full volume); the first point, lower left, lies
// below the lowest level the radio sets.
constinit NonlinearityEntry volume_scale[] = {
    {.x = 61, .y = 107, .value = -15000.0},
    {.x = 52, .y = 84, .value = -10000.0},
    {.x = 84, .y = 53, .value = -5000.0},
    {.x = 116, .y = 84, .value = 0.0},
};

// Both pointers pivot at the knob's centre, (1, 4) in the pointer bitmap;
// they differ only in their drawing flags.
constexpr v700::NeedleElement volume_pointer(std::uint32_t image_flags, ElementHeader** next) {
    return {
        .header = {
            .kind = element_needle,
            .bitmap_id = 16384,
            .x = 83, .y = 84,
            .offset_x = 1, .offset_y = 4,
            .gauge = &radio_gauge.header,
            .next_elements = next,
            .image_flags = image_flags,
        },
        .needle = {
            .source = {.token = 0},
            .nonlinearity = volume_scale,
            .nonlinearity_count = 4,
        },
        .callback = volume_pointer_value,
    };
}

constinit v700::NeedleElement volume_pointer_off = volume_pointer(image_hidden | 0x4003, volume_pointer_off_next);

// The CD track as two digits, written by the CD player's callback.
constinit v700::StringElement track_display = {
    .header = {
        .kind = element_string,
        .bitmap_id = -1,
        .x = 225, .y = 65,
        .gauge = &radio_gauge.header,
        .next_elements = track_display_next,
        .image_flags = hidden_icon_flags,
    },
    .text = {
        .source = {{.token = 0}, {.token = 0}, {.token = 0}},
        .callback = nullptr,
        .width = 40, .height = 32,
        .foreground = 0xFFF7F7,
        .background = 0x000000,
        .highlight = 0xFFF7F7,
        .font_name = "Courier New",
        .font_weight = 400,
        .character_set = 1,
        .draw_text_flags = 0x25,
        .max_characters = 2,
    },
    .callback = cd_track_callback,
};

constinit v700::NeedleElement volume_pointer_on = volume_pointer(hidden_icon_flags, volume_pointer_on_next);

// Never hidden.
constinit v700::IconElement power_button_symbol = {
    .header = {
        .kind = element_icon,
        .bitmap_id = 17672,
        .x = 431, .y = 30,
        .gauge = &radio_gauge.header,
        .next_elements = nullptr,
        .image_flags = 0x7,
    },
    .bitmap_count = 1,
    .callback = nullptr,
};

constinit ElementHeader* radio_elements[] = {&face_plate.header, nullptr};

double GAUGE_CALL pause_light_value(ElementHeader*) { return paused; }

double GAUGE_CALL power_light_value(ElementHeader*) { return power_on; }

double GAUGE_CALL caption_value(ElementHeader*) { return display_index; }

double GAUGE_CALL preset_numbers_value(ElementHeader*) { return power_on == 1 ? current_preset : preset_digits_off; }

double GAUGE_CALL mode_buttons_value(ElementHeader*) { return power_on == 1 ? radio_mode : mode_buttons_off; }

double GAUGE_CALL volume_pointer_value(ElementHeader*) { return radio_mode == radio_mode_cd ? cd_volume : file_volume; }

namespace {

// The element `index` steps along the chain, or null past its end.
ElementHeader* chain_element(ElementHeader* first, std::uint32_t index) {
    ElementHeader* element = first;
    for (std::uint32_t step = 0; step < index && element != nullptr; ++step)
        element = element->next_elements != nullptr ? element->next_elements[0] : nullptr;
    return element;
}

void set_shown(ElementHeader* first, std::uint32_t index, bool shown) {
    if (shown)
        show_element(first, index, image_hidden);
    else
        hide_element(first, index, image_hidden);
}

}  // namespace

void hide_element(ElementHeader* first, std::uint32_t index, std::uint32_t mask) {
    if (ElementHeader* element = chain_element(first, index)) element->image_flags |= mask;
}

void show_element(ElementHeader* first, std::uint32_t index, std::uint32_t mask) {
    if (ElementHeader* element = chain_element(first, index)) element->image_flags &= ~mask;
}

void apply_visibility(ElementHeader* first) {
    const bool on = power_on == 1;
    for (std::uint32_t index = pause_light_index; index <= mode_buttons_index; ++index) set_shown(first, index, on);
    set_shown(first, volume_pointer_off_index, !on);
    set_shown(first, track_display_index, on && radio_mode == radio_mode_cd && cd_playing == 1);
    set_shown(first, volume_pointer_on_index, on);
}

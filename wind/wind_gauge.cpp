// ZOLV_WIND_GAUGE: a compass card turned by the aircraft heading under a fixed
// heading mark, an arrow showing where the wind comes from relative to the
// aircraft's nose, and the wind speed in knots in red.
#include <cmath>
#include <cstdio>

#include "frame/gauge_routines.h"

namespace {

// Host simulation variables.
constexpr std::int32_t token_heading = 81;
constexpr std::int32_t token_wind_speed = 343;
constexpr std::int32_t token_wind_direction = 344;

}  // namespace

extern GaugeHeader wind_gauge;
extern MouseRect wind_mouse_rects[];

// Heading for the arrow, refreshed by the initialize and update routines after
// the elements, so the arrow uses the heading of the previous update.
constinit ModuleVariable heading_var = {.token = token_heading};

double GAUGE_CALL wind_arrow_value(ModuleVariable* variable);
double GAUGE_CALL wind_speed_value(double speed);

// Failure lists: A for most elements, B for the compass card.
constinit FailureRecord failures_a[] = {
    {.key = 1, .action = 2},
    {.key = 0},
};
constinit FailureRecord failures_b[] = {
    {.key = 11, .action = 1},
    {.key = 1, .action = 1},
    {.key = 0},
};

extern v610::SpriteElement compass_card;
extern v610::StringElement wind_speed_text;
extern v610::NeedleElement wind_arrow;
extern v610::StaticImageElement heading_mark;
extern v610::StaticImageElement aircraft_symbol;

constinit ElementHeader* bezel_next[] = {&compass_card.header, nullptr};
constinit ElementHeader* compass_card_next[] = {&wind_speed_text.header, nullptr};
constinit ElementHeader* wind_speed_text_next[] = {&wind_arrow.header, nullptr};
constinit ElementHeader* wind_arrow_next[] = {&heading_mark.header, nullptr};
constinit ElementHeader* heading_mark_next[] = {&aircraft_symbol.header, nullptr};

constinit v610::StaticImageElement bezel = {
    .header = {
        .kind = element_static_image,
        .bitmap_id = 255,
        .x = 0, .y = 0,
        .gauge = &wind_gauge,
        .next_elements = bezel_next,
        .failures = failures_a,
        .image_flags = 0x4001,
    },
};

constinit v610::SpriteElement compass_card = {
    .header = {
        .kind = element_sprite,
        .bitmap_id = 4096,
        .x = 15, .y = 14,
        .offset_x = 150, .offset_y = 150,
        .gauge = &wind_gauge,
        .next_elements = compass_card_next,
        .failures = failures_b,
        .image_flags = 0x4000,
    },
    .x_block = {.variable = {.token = 0}, .callback = nullptr, .scale = 0.0},
    .y_block = {.variable = {.token = 0}, .callback = nullptr, .scale = 0.0},
    .rotation_block = {.variable = {.token = token_heading}, .callback = nullptr, .scale = 1.0},
    .texture_scale_x = 0.95f,
    .texture_scale_y = 0.95f,
    .host_integer_47 = 53,
    .host_integer_48 = 53,
};

constinit v610::StringElement wind_speed_text = {
    .header = {
        .kind = element_string,
        .bitmap_id = -1,
        .x = 93, .y = 113,
        .gauge = &wind_gauge,
        .next_elements = wind_speed_text_next,
        .failures = failures_a,
        .image_flags = 0x4003,
    },
    .text = {
        .source = {{.token = token_wind_speed}, {.token = 0}, {.token = 0}},
        .callback = wind_speed_value,
        .width = 100, .height = 70,
        .foreground = 0x0000FF,
        .background = 0x000000,
        .highlight = 0x000000,
        .font_name = "Courier New",
        .font_weight = 700,
        .character_set = 1,
        .draw_text_flags = 0x25,
        .max_characters = 5,
    },
};

constinit v610::NeedleElement wind_arrow = {
    .header = {
        .kind = element_needle,
        .bitmap_id = 5376,
        .x = 153, .y = 150,
        .offset_x = 7, .offset_y = 89,
        .gauge = &wind_gauge,
        .next_elements = wind_arrow_next,
        .failures = failures_a,
        .image_flags = 0x4003,
    },
    .needle = {
        .source = {.token = token_wind_direction},
        .callback = wind_arrow_value,
        .host_integer_26 = 178,
        .host_integer_27 = 7,
    },
};

constinit v610::StaticImageElement heading_mark = {
    .header = {
        .kind = element_static_image,
        .bitmap_id = 9472,
        .x = 144, .y = 15,
        .gauge = &wind_gauge,
        .next_elements = heading_mark_next,
        .failures = failures_a,
        .image_flags = 0x4003,
    },
};

constinit v610::StaticImageElement aircraft_symbol = {
    .header = {
        .kind = element_static_image,
        .bitmap_id = 8192,
        .x = 110, .y = 115,
        .gauge = &wind_gauge,
        .next_elements = nullptr,
        .failures = failures_a,
        .image_flags = 0x400F,
    },
};

constinit ElementHeader* wind_elements[] = {&bezel.header, nullptr};

// The whole-gauge parent and nothing inside it: the gauge takes no clicks.
constinit MouseRect wind_mouse_rects[] = {
    {.type = mouse_parent, .cursor = cursor_none},
    {.type = mouse_end_of_parent, .cursor = cursor_none},
    {.type = mouse_end_of_list, .cursor = cursor_none},
};

using wind_routines = frame::Routines610<wind_gauge, wind_mouse_rects, &heading_var>;

constinit GaugeHeader wind_gauge = frame::gauge_header_610<wind_routines>("ZOLV_WIND_GAUGE", wind_elements, 83);

extern "C" {
constinit LinkageRecord Linkage = frame::module_linkage(&wind_gauge);
}

// Wind direction relative to the nose, turned by 180 so that the arrowhead
// stands on the side the wind blows from. Only values above 360 wrap.
double GAUGE_CALL wind_arrow_value(ModuleVariable* variable) {
    double x = variable->value + 180.0 - heading_var.value;
    variable->value = x;
    if (x > 360.0) variable->value = x - 360.0;
    return variable->value;
}

// Whole knots of a positive speed, halves away from zero, exactly: the
// fraction speed - floor(speed) is exact for every double, whereas adding 0.5
// before cutting (as one C runtime's round does) lifts the largest double
// below one half to 1.
int whole_knots(double speed) {
    const double whole = std::floor(speed);
    return static_cast<int>(whole) + (speed - whole >= 0.5 ? 1 : 0);
}

// Whole knots right-aligned in three characters, then "Kt"; " ----" for calm,
// negative or not-a-number speeds. The rounding is done here rather than by
// printf, whose halves differ between C libraries.
double GAUGE_CALL wind_speed_value(double speed) {
    if (speed > 999.0) speed = 999.0;
    char* text = wind_speed_text.text.host_string_buffer;
    if (text != nullptr) {
        const std::size_t size = wind_speed_text.text.max_characters + 1;
        if (speed > 0.0)
            std::snprintf(text, size, "%3dKt", whole_knots(speed));
        else
            std::snprintf(text, size, " ----");
    }
    return speed;
}

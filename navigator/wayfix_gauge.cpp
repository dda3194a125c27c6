// wayfix: a dark text screen on which the pilot dials a target latitude and
// longitude digit by digit with left clicks, beside a pointer that turns
// towards the target and the distance to it in nautical miles.
//
// This file declares the gauge: its header, the element tree, the click
// areas, the digit counters, the target totals the clicks move, the click
// handlers and the callbacks that show the digits. The callbacks of the
// pointer and the distance are in distance_bearing.cpp.
#include "frame/gauge_routines.h"
#include "navigator/wayfix.h"

namespace {

// Host simulation variables.
constexpr std::int32_t token_aircraft_lat = 0x47;
constexpr std::int32_t token_aircraft_lon = 0x48;
constexpr std::int32_t token_heading = 0x56;

// Sent with value 0 by every click, before it changes anything.
constexpr std::uint32_t click_key_event = 0x10000;

// What each digit is worth in its row's total (double constants), and the
// wrap amount, which is the worth of the next larger digit. Latitude in host
// latitude units, 111130.5555556 a degree; longitude in module longitude
// units, 11930464.7176471 a degree.
constexpr double lat_100_degrees = 11113055.55556;
constexpr double lat_10_degrees = 1111305.555556;
constexpr double lat_1_degree = 111130.5555556;
constexpr double lat_10_minutes = 18521.7592592667;
constexpr double lat_1_minute = 1852.17592592667;
constexpr double lat_tenth_minute = 185.217592592667;

constexpr double lon_200_degrees = 2386092943.52942;
constexpr double lon_100_degrees = 1193046471.76471;
constexpr double lon_10_degrees = 119304647.176471;
constexpr double lon_1_degree = 11930464.7176471;
constexpr double lon_10_minutes = 1988410.78627542;
constexpr double lon_1_minute = 198841.078627542;
constexpr double lon_tenth_minute = 19884.1078627542;

}  // namespace

extern GaugeHeader wayfix_gauge;
extern MouseRect wayfix_mouse_rects[];

double GAUGE_CALL lat_hemi_text(double value);
double GAUGE_CALL lat_deg10_text(double value);
double GAUGE_CALL lat_deg1_text(double value);
double GAUGE_CALL lat_deg_label_text(double value);
double GAUGE_CALL lat_min10_text(double value);
double GAUGE_CALL lat_min1_text(double value);
double GAUGE_CALL lat_point_text(double value);
double GAUGE_CALL lat_min_tenth_text(double value);
double GAUGE_CALL lat_min_label_text(double value);
double GAUGE_CALL lon_hemi_text(double value);
double GAUGE_CALL lon_deg100_text(double value);
double GAUGE_CALL lon_deg10_text(double value);
double GAUGE_CALL lon_deg1_text(double value);
double GAUGE_CALL lon_deg_label_text(double value);
double GAUGE_CALL lon_min10_text(double value);
double GAUGE_CALL lon_min1_text(double value);
double GAUGE_CALL lon_point_text(double value);
double GAUGE_CALL lon_min_tenth_text(double value);
double GAUGE_CALL lon_min_label_text(double value);

std::uint32_t GAUGE_CALL lat_hemi_click(void* point, std::uint32_t flags);
std::uint32_t GAUGE_CALL lat_deg10_click(void* point, std::uint32_t flags);
std::uint32_t GAUGE_CALL lat_deg1_click(void* point, std::uint32_t flags);
std::uint32_t GAUGE_CALL lat_min10_click(void* point, std::uint32_t flags);
std::uint32_t GAUGE_CALL lat_min1_click(void* point, std::uint32_t flags);
std::uint32_t GAUGE_CALL lat_min_tenth_click(void* point, std::uint32_t flags);
std::uint32_t GAUGE_CALL lon_hemi_click(void* point, std::uint32_t flags);
std::uint32_t GAUGE_CALL lon_deg100_click(void* point, std::uint32_t flags);
std::uint32_t GAUGE_CALL lon_deg10_click(void* point, std::uint32_t flags);
std::uint32_t GAUGE_CALL lon_deg1_click(void* point, std::uint32_t flags);
std::uint32_t GAUGE_CALL lon_min10_click(void* point, std::uint32_t flags);
std::uint32_t GAUGE_CALL lon_min1_click(void* point, std::uint32_t flags);
std::uint32_t GAUGE_CALL lon_min_tenth_click(void* point, std::uint32_t flags);

extern v610::SpriteElement pointer_sprite;
extern v610::StringElement lat_hemi_string, lat_deg10_string, lat_deg1_string, lat_deg_label_string,
    lat_min10_string, lat_min1_string, lat_point_string, lat_min_tenth_string, lat_min_label_string;
extern v610::StringElement lon_hemi_string, lon_deg100_string, lon_deg10_string, lon_deg1_string,
    lon_deg_label_string, lon_min10_string, lon_min1_string, lon_point_string, lon_min_tenth_string,
    lon_min_label_string;

// Digit counters: whole numbers kept in the first source variable (token 0,
// which the host leaves alone) of the string that shows each, so that the
// host hands the counter to that string's callback.
constinit double& lat_hemi = lat_hemi_string.text.source[0].value;
constinit double& lat_deg10 = lat_deg10_string.text.source[0].value;
constinit double& lat_deg1 = lat_deg1_string.text.source[0].value;
constinit double& lat_min10 = lat_min10_string.text.source[0].value;
constinit double& lat_min1 = lat_min1_string.text.source[0].value;
constinit double& lat_min_tenth = lat_min_tenth_string.text.source[0].value;
constinit double& lon_hemi = lon_hemi_string.text.source[0].value;
constinit double& lon_deg100 = lon_deg100_string.text.source[0].value;
constinit double& lon_deg10 = lon_deg10_string.text.source[0].value;
constinit double& lon_deg1 = lon_deg1_string.text.source[0].value;
constinit double& lon_min10 = lon_min10_string.text.source[0].value;
constinit double& lon_min1 = lon_min1_string.text.source[0].value;
constinit double& lon_min_tenth = lon_min_tenth_string.text.source[0].value;

// The dialled target, both 0 (N 00 00.0, W 000 00.0) when the module loads.
constinit float target_lat = 0.0f;
constinit float target_lon = 0.0f;

constinit ElementHeader* screen_background_next[] = {
    &pointer_sprite.header,
    &lat_hemi_string.header, &lat_deg10_string.header, &lat_deg1_string.header, &lat_deg_label_string.header,
    &lat_min10_string.header, &lat_min1_string.header, &lat_point_string.header, &lat_min_tenth_string.header,
    &lat_min_label_string.header,
    &lon_hemi_string.header, &lon_deg100_string.header, &lon_deg10_string.header, &lon_deg1_string.header,
    &lon_deg_label_string.header, &lon_min10_string.header, &lon_min1_string.header, &lon_point_string.header,
    &lon_min_tenth_string.header, &lon_min_label_string.header,
    nullptr,
};
constinit ElementHeader* pointer_sprite_next[] = {&distance_string.header, nullptr};

constinit v610::StaticImageElement screen_background = {
    .header = {
        .kind = element_static_image,
        .bitmap_id = 4096,
        .x = 0, .y = 0,
        .gauge = &wayfix_gauge,
        .next_elements = screen_background_next,
        .image_flags = 0,
    },
};

constinit v610::SpriteElement pointer_sprite = {
    .header = {
        .kind = element_sprite,
        .bitmap_id = 8192,
        .x = 260, .y = 10,
        .offset_x = 300, .offset_y = 50,
        .gauge = &wayfix_gauge,
        .next_elements = pointer_sprite_next,
        .image_flags = 6,
    },
    .x_block = {.variable = {.token = 0}, .callback = nullptr, .scale = 0.0},
    .y_block = {.variable = {.token = 0}, .callback = nullptr, .scale = 0.0},
    .rotation_block = {.variable = {.token = token_heading}, .callback = bearing_value, .scale = -1.0},
    .texture_scale_x = 3.2f,
    .texture_scale_y = 3.2f,
    .host_integer_47 = 0,
    .host_integer_48 = 0,
};

constinit v610::StringElement distance_string = {
    .header = {
        .kind = element_string,
        .bitmap_id = -1,
        .x = 245, .y = 65,
        .gauge = &wayfix_gauge,
        .next_elements = nullptr,
        .image_flags = 6,
    },
    .text = {
        .source = {{.token = token_aircraft_lat}, {.token = token_aircraft_lon}, {.token = 0}},
        .callback = distance_text,
        .width = 95, .height = 30,
        .foreground = 0xFFFFFF,
        .background = 0x000000,
        .highlight = 0x5C5C5C,
        .font_name = "Impact Bold",
        .font_weight = 400,
        .character_set = 1,
        .draw_text_flags = 0x25,
        .max_characters = 5,
    },
};

// One character of a digit row: 20 by 40 pixels, all three source variables
// token 0; the first holds the counter the character shows.
constexpr v610::StringElement digit_row_string(std::int32_t x, std::int32_t y, std::uint32_t foreground,
                                               StringCallback callback) {
    return {
        .header = {
            .kind = element_string,
            .bitmap_id = -1,
            .x = x, .y = y,
            .gauge = &wayfix_gauge,
            .next_elements = nullptr,
            .image_flags = 6,
        },
        .text = {
            .source = {{.token = 0}, {.token = 0}, {.token = 0}},
            .callback = callback,
            .width = 20, .height = 40,
            .foreground = foreground,
            .background = 0x000000,
            .highlight = 0x5C5C5C,
            .font_name = "Courier New Bold",
            .font_weight = 400,
            .character_set = 1,
            .draw_text_flags = 0x25,
            .max_characters = 1,
        },
    };
}

// The "d" and "m" labels are drawn in their background colour, so they do
// not show; the "." shows white.
constexpr std::uint32_t shown = 0xFFFFFF;
constexpr std::uint32_t unseen = 0x000000;

// Upper row: the target latitude.
constexpr std::int32_t lat_row_y = 5;
constinit v610::StringElement lat_hemi_string = digit_row_string(8, lat_row_y, shown, lat_hemi_text);
constinit v610::StringElement lat_deg10_string = digit_row_string(58, lat_row_y, shown, lat_deg10_text);
constinit v610::StringElement lat_deg1_string = digit_row_string(83, lat_row_y, shown, lat_deg1_text);
constinit v610::StringElement lat_deg_label_string = digit_row_string(108, lat_row_y, unseen, lat_deg_label_text);
constinit v610::StringElement lat_min10_string = digit_row_string(133, lat_row_y, shown, lat_min10_text);
constinit v610::StringElement lat_min1_string = digit_row_string(158, lat_row_y, shown, lat_min1_text);
constinit v610::StringElement lat_point_string = digit_row_string(178, lat_row_y, shown, lat_point_text);
constinit v610::StringElement lat_min_tenth_string = digit_row_string(198, lat_row_y, shown, lat_min_tenth_text);
constinit v610::StringElement lat_min_label_string = digit_row_string(223, lat_row_y, unseen, lat_min_label_text);

// Lower row: the target longitude, with a hundreds-of-degrees digit whose
// callback sets its colour.
constexpr std::int32_t lon_row_y = 55;
constinit v610::StringElement lon_hemi_string = digit_row_string(8, lon_row_y, shown, lon_hemi_text);
constinit v610::StringElement lon_deg100_string = digit_row_string(33, lon_row_y, shown, lon_deg100_text);
constinit v610::StringElement lon_deg10_string = digit_row_string(58, lon_row_y, shown, lon_deg10_text);
constinit v610::StringElement lon_deg1_string = digit_row_string(83, lon_row_y, shown, lon_deg1_text);
constinit v610::StringElement lon_deg_label_string = digit_row_string(108, lon_row_y, unseen, lon_deg_label_text);
constinit v610::StringElement lon_min10_string = digit_row_string(133, lon_row_y, shown, lon_min10_text);
constinit v610::StringElement lon_min1_string = digit_row_string(158, lon_row_y, shown, lon_min1_text);
constinit v610::StringElement lon_point_string = digit_row_string(178, lon_row_y, shown, lon_point_text);
constinit v610::StringElement lon_min_tenth_string = digit_row_string(198, lon_row_y, shown, lon_min_tenth_text);
constinit v610::StringElement lon_min_label_string = digit_row_string(223, lon_row_y, unseen, lon_min_label_text);

constinit ElementHeader* wayfix_elements[] = {&screen_background.header, nullptr};

// A click area starts 5 pixels left of the character it advances and spans
// y 0 to 35 (upper row) or 55 to 90 (lower row); the labels take no clicks.
constexpr MouseRect digit_click_area(std::int32_t x, std::int32_t y, MouseHandler handler) {
    return {
        .type = mouse_child,
        .x = x, .y = y, .width = 20, .height = 35,
        .cursor = cursor_hand,
        .event_flags = mouse_left_single,
        .handler = handler,
    };
}

constinit MouseRect wayfix_mouse_rects[] = {
    {.type = mouse_parent, .cursor = cursor_none},
    {.type = mouse_parent, .x = 0, .y = 0, .width = 345, .height = 100, .cursor = cursor_none},
    digit_click_area(3, 0, lat_hemi_click),
    digit_click_area(53, 0, lat_deg10_click),
    digit_click_area(78, 0, lat_deg1_click),
    digit_click_area(128, 0, lat_min10_click),
    digit_click_area(153, 0, lat_min1_click),
    digit_click_area(193, 0, lat_min_tenth_click),
    digit_click_area(3, 55, lon_hemi_click),
    digit_click_area(28, 55, lon_deg100_click),
    digit_click_area(53, 55, lon_deg10_click),
    digit_click_area(78, 55, lon_deg1_click),
    digit_click_area(128, 55, lon_min10_click),
    digit_click_area(153, 55, lon_min1_click),
    digit_click_area(193, 55, lon_min_tenth_click),
    {.type = mouse_end_of_parent, .cursor = cursor_none},
    {.type = mouse_end_of_parent, .cursor = cursor_none},
    {.type = mouse_end_of_list, .cursor = cursor_none},
};

using wayfix_routines = frame::Routines610<wayfix_gauge, wayfix_mouse_rects>;

constinit GaugeHeader wayfix_gauge = frame::gauge_header_610<wayfix_routines>("wayfix", wayfix_elements, 100);

extern "C" {
constinit LinkageRecord Linkage = frame::module_linkage(&wayfix_gauge);
}

// Click handlers. Both arguments are ignored and each returns 0.

namespace {

// One click on a digit: the digit goes up by one and its worth is added to
// the row's total; past its limit it wraps to 0 and the worth of the next
// larger digit is taken off again. Each sum and difference is formed in
// double and stored back into the single-precision total, so every click
// rounds the total; the digits are never read back into it.
std::uint32_t digit_click(double& counter, float& total, double limit, double digit_amount, double wrap_amount) {
    frame::host().trigger_key_event(click_key_event, 0);
    counter += 1.0;
    total = static_cast<float>(total + digit_amount);
    if (counter > limit) total = static_cast<float>(total - wrap_amount);
    if (counter > limit) counter = 0.0;
    return 0;
}

// A hemisphere letter flips between its two values; the totals stay.
std::uint32_t hemisphere_click(double& counter) {
    frame::host().trigger_key_event(click_key_event, 0);
    counter += 1.0;
    if (counter == 2.0) counter = 0.0;
    return 0;
}

}  // namespace

std::uint32_t GAUGE_CALL lat_hemi_click(void*, std::uint32_t) { return hemisphere_click(lat_hemi); }
std::uint32_t GAUGE_CALL lat_deg10_click(void*, std::uint32_t) {
    return digit_click(lat_deg10, target_lat, 9.0, lat_10_degrees, lat_100_degrees);
}
std::uint32_t GAUGE_CALL lat_deg1_click(void*, std::uint32_t) {
    return digit_click(lat_deg1, target_lat, 9.0, lat_1_degree, lat_10_degrees);
}
std::uint32_t GAUGE_CALL lat_min10_click(void*, std::uint32_t) {
    return digit_click(lat_min10, target_lat, 5.0, lat_10_minutes, lat_1_degree);
}
std::uint32_t GAUGE_CALL lat_min1_click(void*, std::uint32_t) {
    return digit_click(lat_min1, target_lat, 9.0, lat_1_minute, lat_10_minutes);
}
std::uint32_t GAUGE_CALL lat_min_tenth_click(void*, std::uint32_t) {
    return digit_click(lat_min_tenth, target_lat, 9.0, lat_tenth_minute, lat_1_minute);
}

std::uint32_t GAUGE_CALL lon_hemi_click(void*, std::uint32_t) { return hemisphere_click(lon_hemi); }
std::uint32_t GAUGE_CALL lon_deg100_click(void*, std::uint32_t) {
    return digit_click(lon_deg100, target_lon, 1.0, lon_100_degrees, lon_200_degrees);
}
std::uint32_t GAUGE_CALL lon_deg10_click(void*, std::uint32_t) {
    return digit_click(lon_deg10, target_lon, 9.0, lon_10_degrees, lon_100_degrees);
}
std::uint32_t GAUGE_CALL lon_deg1_click(void*, std::uint32_t) {
    return digit_click(lon_deg1, target_lon, 9.0, lon_1_degree, lon_10_degrees);
}
std::uint32_t GAUGE_CALL lon_min10_click(void*, std::uint32_t) {
    return digit_click(lon_min10, target_lon, 5.0, lon_10_minutes, lon_1_degree);
}
std::uint32_t GAUGE_CALL lon_min1_click(void*, std::uint32_t) {
    return digit_click(lon_min1, target_lon, 9.0, lon_1_minute, lon_10_minutes);
}
std::uint32_t GAUGE_CALL lon_min_tenth_click(void*, std::uint32_t) {
    return digit_click(lon_min_tenth, target_lon, 9.0, lon_tenth_minute, lon_1_minute);
}

// Digit-row callbacks. The host calls each on every update with the value of
// its element's first source variable: the counter it shows, 0 for a label.

namespace {

// The counter, truncated toward zero, as "%1d" formats it.
double digit_text(v610::StringElement& element, double counter) {
    element_text_print(element, "%1d", static_cast<int>(counter));
    return counter;
}

}  // namespace

double GAUGE_CALL lat_hemi_text(double value) {
    element_text_write(lat_hemi_string, value == 0.0 ? "N" : "S");
    return value;
}
double GAUGE_CALL lat_deg10_text(double value) { return digit_text(lat_deg10_string, value); }
double GAUGE_CALL lat_deg1_text(double value) { return digit_text(lat_deg1_string, value); }
double GAUGE_CALL lat_deg_label_text(double value) {
    element_text_write(lat_deg_label_string, "d");
    return value;
}
double GAUGE_CALL lat_min10_text(double value) { return digit_text(lat_min10_string, value); }
double GAUGE_CALL lat_min1_text(double value) { return digit_text(lat_min1_string, value); }
double GAUGE_CALL lat_point_text(double value) {
    element_text_write(lat_point_string, ".");
    return value;
}
double GAUGE_CALL lat_min_tenth_text(double value) { return digit_text(lat_min_tenth_string, value); }
double GAUGE_CALL lat_min_label_text(double value) {
    element_text_write(lat_min_label_string, "m");
    return value;
}

double GAUGE_CALL lon_hemi_text(double value) {
    element_text_write(lon_hemi_string, value == 0.0 ? "W" : "E");
    return value;
}
// A hundreds digit of 0 is drawn in the background colour and so does not
// show; a 1 shows white.
double GAUGE_CALL lon_deg100_text(double value) {
    lon_deg100_string.text.foreground = lon_deg100 == 0.0 ? 0x000000 : 0xFFFFFF;
    return digit_text(lon_deg100_string, value);
}
double GAUGE_CALL lon_deg10_text(double value) { return digit_text(lon_deg10_string, value); }
double GAUGE_CALL lon_deg1_text(double value) { return digit_text(lon_deg1_string, value); }
double GAUGE_CALL lon_deg_label_text(double value) {
    element_text_write(lon_deg_label_string, "d");
    return value;
}
double GAUGE_CALL lon_min10_text(double value) { return digit_text(lon_min10_string, value); }
double GAUGE_CALL lon_min1_text(double value) { return digit_text(lon_min1_string, value); }
double GAUGE_CALL lon_point_text(double value) {
    element_text_write(lon_point_string, ".");
    return value;
}
double GAUGE_CALL lon_min_tenth_text(double value) { return digit_text(lon_min_tenth_string, value); }
double GAUGE_CALL lon_min_label_text(double value) {
    element_text_write(lon_min_label_string, "m");
    return value;
}

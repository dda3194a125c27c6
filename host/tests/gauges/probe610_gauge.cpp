// A version 610 test gauge whose lists carry entries past their end markers,
// which the host must never reach, and whose string takes its value from a
// source variable with token 0.
#include <cstdio>

#include "frame/gauge_routines.h"

extern GaugeHeader probe;
extern MouseRect probe_mouse_rects[];

double GAUGE_CALL echo_text(double value);
std::uint32_t GAUGE_CALL knob_click(void*, std::uint32_t);

// The end record has key 0 but other words set; the record after it must
// not be read as part of the list.
constinit FailureRecord background_failures[] = {
    {.key = 5, .action = 6},
    {.key = 0, .action = 9, .reserved = 9},
    {.key = 7, .action = 8},
    {.key = 0},
};

extern v610::StringElement echo;
extern v610::StaticImageElement beyond_end;
extern v610::StaticImageElement overlay;

constinit ElementHeader* background_next[] = {&echo.header, &overlay.header, nullptr, &beyond_end.header, nullptr};

constinit v610::StaticImageElement background = {
    .header = {.kind = element_static_image, .bitmap_id = 100, .gauge = &probe, .next_elements = background_next,
               .failures = background_failures},
};

constinit v610::StringElement echo = {
    .header = {.kind = element_string, .bitmap_id = -1, .x = 10, .y = 10, .gauge = &probe},
    .text = {.source = {{.token = 0, .value = 42.5}, {.token = 0}, {.token = 0}},
             .callback = echo_text,
             .width = 50, .height = 20, .foreground = 0xFFFFFF,
             .font_name = "Courier New", .font_weight = 400, .character_set = 1, .draw_text_flags = 0x25,
             .max_characters = 8},
};

constinit v610::StaticImageElement overlay = {
    .header = {.kind = element_static_image, .bitmap_id = 101, .x = 30, .y = 30, .gauge = &probe},
};

constinit v610::StaticImageElement beyond_end = {
    .header = {.kind = element_static_image, .bitmap_id = 102, .gauge = &probe},
};

constinit ElementHeader* probe_elements[] = {&background.header, nullptr, &beyond_end.header};

constinit MouseRect probe_mouse_rects[] = {
    {.type = mouse_parent, .cursor = cursor_none},
    {.type = mouse_parent, .x = 20, .y = 20, .width = 50, .height = 50, .cursor = cursor_none},
    {.type = mouse_child, .x = 10, .y = 10, .width = 10, .height = 10, .cursor = cursor_hand,
     .event_flags = mouse_left_single, .handler = knob_click},
    {.type = mouse_end_of_parent, .cursor = cursor_none},
    {.type = mouse_end_of_parent, .cursor = cursor_none},
    {.type = mouse_end_of_list, .cursor = cursor_none},
    {.type = mouse_child, .x = 80, .y = 80, .width = 10, .height = 10, .event_flags = 0xFFFFFFFF,
     .handler = knob_click},
};

using probe_routines = frame::Routines610<probe, probe_mouse_rects>;
constinit GaugeHeader probe = frame::gauge_header_610<probe_routines>("probe610", probe_elements, 40);

// A gauge table that goes on after its null entry.
struct LinkageWithMore {
    LinkageRecord record;
    GaugeHeader* after_end;
};

extern "C" {
constinit LinkageWithMore Linkage = {
    .record = {
        .key = 0x13,
        .module_init = frame::module_init,
        .module_deinit = frame::module_deinit,
        .gauge_table = {&probe, nullptr},
    },
    .after_end = &probe,
};
}

double GAUGE_CALL echo_text(double value) {
    std::snprintf(echo.text.host_string_buffer, echo.text.max_characters + 1, "%.1f", value);
    return value;
}

std::uint32_t GAUGE_CALL knob_click(void*, std::uint32_t flags) {
    frame::host().trigger_key_event(0x10003, flags == mouse_left_single ? 1 : 0);
    return 0;
}

// A version 700 test gauge that exercises what the shipped gauges leave out:
// icons, a nonlinear needle, version 700 strings, a hidden element with a
// child, tooltips with and without arguments, a header mouse list with areas
// that take different mouse events, and the gauge callback. Two message ids
// of its own make it misbehave on purpose: 1000 makes its next kill call a
// host service slot that is not served, 1001 ends the process with exit
// code 3, 1002 makes its notification window's procedure read through a
// null pointer when the message loop next delivers it a notification.
#include <cstdint>
#include <cstdio>

#include "frame/gauge_routines.h"
#include "platform/windows_api.h"

extern GaugeHeader700 probe;

double GAUGE_CALL icon_index_value(ElementHeader* element);
double GAUGE_CALL hidden_text_value(ElementHeader* element);
double GAUGE_CALL child_text_value(ElementHeader* element);
double GAUGE_CALL dial_needle_value(ElementHeader* element);
double GAUGE_CALL messages_text_value(ElementHeader* element);

// What the gauge callback has received.
struct MessageCounts {
    int installs, updates, kills, others;
    bool instance_given;
};
constinit MessageCounts messages = {};
constexpr std::int32_t arm_kill_fault = 1000, exit_process = 1001, arm_window_fault = 1002;
constinit bool kill_fault_armed = false;
constinit bool window_fault_armed = false;
volatile std::uintptr_t no_address = 0;

// The module's own resources, found through the instance handle that
// message 2 brings: the width of a bitmap found by number, and the size of a
// data block found by name.
struct ResourceSizes {
    unsigned long bitmap_width, data_size;
};
constinit ResourceSizes resource_sizes = {};

const unsigned char* resource_bytes(HINSTANCE instance, LPCSTR name, LPCSTR type, unsigned long* size) {
    HRSRC resource = FindResourceA(instance, name, type);
    HGLOBAL loaded = resource != nullptr ? LoadResource(instance, resource) : nullptr;
    *size = resource != nullptr ? SizeofResource(instance, resource) : 0;
    return loaded != nullptr ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
}

// A hidden window that the gauge posts a message to before every update;
// the host's message loop between updates delivers it.
constexpr UINT probe_notification = WM_APP + 1;
constinit HWND notify_window = nullptr;
constinit int notifications = 0;

// On purpose; the sanitizer build must let it fault.
__attribute__((noinline, no_sanitize("undefined"))) LRESULT read_through_null() {
    return *reinterpret_cast<volatile LRESULT*>(no_address);
}

LRESULT CALLBACK notify_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == probe_notification) {
        ++notifications;
        if (window_fault_armed) return read_through_null();
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

void create_notify_window(HINSTANCE instance) {
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = notify_procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = "ProbeNotify";
    RegisterClassA(&window_class);
    notify_window = CreateWindowExA(0, "ProbeNotify", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
}

void destroy_notify_window(HINSTANCE instance) {
    if (notify_window != nullptr) DestroyWindow(notify_window);
    notify_window = nullptr;
    UnregisterClassA("ProbeNotify", instance);
}

constinit HINSTANCE probe_instance = nullptr;

void find_own_resources(HINSTANCE instance) {
    unsigned long size = 0;
    const unsigned char* bitmap = resource_bytes(instance, MAKEINTRESOURCEA(100), RT_BITMAP, &size);
    // A bitmap resource starts with its info header; the width is at byte 4.
    if (bitmap != nullptr && size >= 8)
        resource_sizes.bitmap_width = bitmap[4] | bitmap[5] << 8 | bitmap[6] << 16 | bitmap[7] << 24;
    if (resource_bytes(instance, "PROBE_DATA", RT_RCDATA, &size) != nullptr) resource_sizes.data_size = size;
}

extern v700::IconElement selector;
extern v700::StringElement hidden_label;
extern v700::StringElement child_label;
extern v700::NeedleElement dial_needle;
extern v700::StringElement message_text;

constinit ElementHeader* background_next[] = {&selector.header, &hidden_label.header, &dial_needle.header,
                                              &message_text.header, nullptr};
constinit ElementHeader* hidden_label_next[] = {&child_label.header, nullptr};

constinit v700::StaticImageElement background = {
    .header = {.kind = element_static_image, .bitmap_id = 100, .gauge = &probe.header,
               .next_elements = background_next},
};

constinit v700::IconElement selector = {
    .header = {.kind = element_icon, .bitmap_id = 200, .x = 5, .y = 70, .gauge = &probe.header},
    .source = {.token = 500},
    .bitmap_count = 3,
    .callback = icon_index_value,
};


constinit v700::StringElement hidden_label = {
    .header = {.kind = element_string, .bitmap_id = -1, .x = 120, .y = 40, .gauge = &probe.header,
               .next_elements = hidden_label_next, .image_flags = image_hidden},
    .text = {.width = 60, .height = 20, .foreground = 0xFFFFFF, .font_name = "Courier New", .font_weight = 400,
             .character_set = 1, .draw_text_flags = 0x25, .max_characters = 12},
    .callback = hidden_text_value,
};

constinit v700::StringElement child_label = {
    .header = {.kind = element_string, .bitmap_id = -1, .x = 120, .y = 60, .gauge = &probe.header},
    .text = {.width = 60, .height = 20, .foreground = 0x00FF00, .font_name = "Courier New", .font_weight = 700,
             .character_set = 1, .draw_text_flags = 0x25, .max_characters = 12},
    .callback = child_text_value,
};

// Value 0 points right of the needle, 10 down, 20 left.
constinit NonlinearityEntry dial_table[] = {
    {.x = 100, .y = 50, .value = 0.0},
    {.x = 50, .y = 100, .value = 10.0},
    {.x = 0, .y = 50, .value = 20.0},
};

constinit v700::NeedleElement dial_needle = {
    .header = {.kind = element_needle, .bitmap_id = 400, .x = 50, .y = 50, .offset_x = 2, .offset_y = 2,
               .gauge = &probe.header},
    .needle = {.source = {.token = 501}, .nonlinearity = dial_table, .nonlinearity_count = 3},
    .callback = dial_needle_value,
};

constinit v700::StringElement message_text = {
    .header = {.kind = element_string, .bitmap_id = -1, .x = 0, .y = 90, .gauge = &probe.header},
    .text = {.width = 100, .height = 10, .foreground = 0xFFFFFF, .font_name = "Courier New", .font_weight = 400,
             .character_set = 1, .draw_text_flags = 0x25, .max_characters = 40},
    .callback = messages_text_value,
};

constinit ElementHeader* probe_elements[] = {&background.header, nullptr};

std::uint32_t GAUGE_CALL power_click(void*, std::uint32_t);
std::uint32_t GAUGE_CALL track_click(void*, std::uint32_t);
std::uint32_t GAUGE_CALL eject_click(void*, std::uint32_t);
const char* GAUGE_CALL track_number_text(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                         std::uint32_t);
const char* GAUGE_CALL track_count_text(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                        std::uint32_t);

constinit TooltipArgument track_arguments[] = {
    {.callback = track_number_text},
    {.callback = track_count_text},
};

constinit MouseRect probe_mouse_rects[] = {
    {.type = mouse_parent, .cursor = cursor_none},
    // Area A: left clicks, a plain tooltip.
    {.type = mouse_parent, .x = 10, .y = 10, .width = 40, .height = 20, .cursor = cursor_none},
    {.type = mouse_tooltip, .cursor = cursor_none, .tooltip_text = "Power"},
    {.type = mouse_child, .width = 40, .height = 20, .cursor = cursor_hand, .help_id = 0x1234,
     .event_flags = mouse_left_single, .handler = power_click},
    {.type = mouse_end_of_parent, .cursor = cursor_none},
    // Area B: held left clicks on a box inside the area, a tooltip with inserts.
    {.type = mouse_parent, .x = 60, .y = 10, .width = 40, .height = 20, .cursor = cursor_none},
    {.type = mouse_tooltip, .cursor = cursor_none, .argument_count = 2, .tooltip_text = "Track %1!s! of %2!s!",
     .arguments = track_arguments},
    {.type = mouse_child, .x = 5, .y = 5, .width = 10, .height = 10, .cursor = cursor_up_arrow,
     .event_flags = mouse_left_single | mouse_down_repeat, .handler = track_click},
    {.type = mouse_end_of_parent, .cursor = cursor_none},
    // Area C: right clicks only, no tooltip.
    {.type = mouse_parent, .x = 10, .y = 40, .width = 40, .height = 20, .cursor = cursor_none},
    {.type = mouse_child, .width = 40, .height = 20, .cursor = cursor_down_arrow, .event_flags = mouse_right_single,
     .key_event = 0x10003, .handler = eject_click},
    {.type = mouse_end_of_parent, .cursor = cursor_none},
    {.type = mouse_end_of_parent, .cursor = cursor_none},
    {.type = mouse_end_of_list, .cursor = cursor_none},
    // Past the end: never seen by the host.
    {.type = mouse_child, .x = 0, .y = 0, .width = 200, .height = 200, .event_flags = 0xFFFFFFFF,
     .handler = power_click},
};

void GAUGE_CALL probe_callback(GaugeHeader*, std::int32_t message, std::uint32_t extra) {
    switch (message) {
        case panel_service_pre_install: {
            ++messages.installs;
            messages.instance_given = extra != 0;
            probe_instance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(extra));
            find_own_resources(probe_instance);
            create_notify_window(probe_instance);
            break;
        }
        case panel_service_pre_update:
            ++messages.updates;
            if (notify_window != nullptr) PostMessageA(notify_window, probe_notification, 0, 0);
            break;
        case panel_service_pre_kill:
            ++messages.kills;
            destroy_notify_window(probe_instance);
            if (kill_fault_armed) {
                kill_fault_armed = false;
                // Slot 30 lies between element_list_plot and element_list_kill.
                using Unserved = std::uint32_t(GAUGE_CALL*)(std::uint32_t);
                reinterpret_cast<Unserved>(reinterpret_cast<void**>(ImportTable.services)[30])(12);
            }
            break;
        case arm_kill_fault:
            kill_fault_armed = true;
            ++messages.others;
            break;
        case exit_process: ExitProcess(3); break;
        case arm_window_fault:
            window_fault_armed = true;
            ++messages.others;
            break;
        default: ++messages.others;
    }
}

using probe_routines = frame::Routines700<probe>;
constinit GaugeHeader700 probe =
    frame::gauge_header_700<probe_routines>("probe700", probe_elements, 50, probe_mouse_rects, probe_callback);

extern "C" {
constinit LinkageRecord Linkage = frame::module_linkage(&probe.header);
}

double GAUGE_CALL icon_index_value(ElementHeader* element) {
    return reinterpret_cast<v700::IconElement*>(element)->source.value;
}

double GAUGE_CALL hidden_text_value(ElementHeader* element) {
    auto* label = reinterpret_cast<v700::StringElement*>(element);
    std::snprintf(label->text.host_string_buffer, label->text.max_characters + 1, "hidden");
    return 1.0;
}

double GAUGE_CALL child_text_value(ElementHeader* element) {
    auto* label = reinterpret_cast<v700::StringElement*>(element);
    std::snprintf(label->text.host_string_buffer, label->text.max_characters + 1, "child");
    return 2.0;
}

double GAUGE_CALL dial_needle_value(ElementHeader* element) {
    return reinterpret_cast<v700::NeedleElement*>(element)->needle.source.value;
}

double GAUGE_CALL messages_text_value(ElementHeader* element) {
    auto* text = reinterpret_cast<v700::StringElement*>(element);
    std::snprintf(text->text.host_string_buffer, text->text.max_characters + 1, "i%d%s u%d k%d o%d r%lu/%lu n%d",
                  messages.installs, messages.instance_given ? "h" : "", messages.updates, messages.kills,
                  messages.others, resource_sizes.bitmap_width, resource_sizes.data_size, notifications);
    return messages.updates;
}

std::uint32_t GAUGE_CALL power_click(void*, std::uint32_t) {
    frame::host().trigger_key_event(0x10001, 5);
    return 1;
}

std::uint32_t GAUGE_CALL track_click(void*, std::uint32_t flags) {
    frame::host().trigger_key_event(0x10002, flags);
    return 2;
}

std::uint32_t GAUGE_CALL eject_click(void*, std::uint32_t) { return 3; }

const char* GAUGE_CALL track_number_text(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                         std::uint32_t) {
    return "3";
}

const char* GAUGE_CALL track_count_text(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                        std::uint32_t) {
    return "12";
}

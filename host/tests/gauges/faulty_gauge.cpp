// A version 610 test gauge that breaks the host contract in ways a gauge
// author could: a needle callback with the wrong calling convention, and a
// mouse handler that calls a host service slot the host does not serve.
#include "frame/gauge_routines.h"

extern GaugeHeader faulty;
extern MouseRect faulty_mouse_rects[];

// Declared without the stdcall convention: it leaves its argument on the stack.
double wrong_convention_needle(ModuleVariable* variable) { return variable->value; }
std::uint32_t GAUGE_CALL unserved_click(void*, std::uint32_t);

extern v610::NeedleElement needle;
constinit ElementHeader* background_next[] = {&needle.header, nullptr};

constinit v610::StaticImageElement background = {
    .header = {.kind = element_static_image, .bitmap_id = 100, .gauge = &faulty, .next_elements = background_next},
};

constinit v610::NeedleElement needle = {
    .header = {.kind = element_needle, .bitmap_id = 101, .x = 10, .y = 10, .gauge = &faulty},
    .needle = {.source = {.token = 700},
               .callback = reinterpret_cast<NeedleCallback>(reinterpret_cast<void*>(wrong_convention_needle))},
};

constinit ElementHeader* faulty_elements[] = {&background.header, nullptr};

constinit MouseRect faulty_mouse_rects[] = {
    {.type = mouse_parent, .cursor = cursor_none},
    {.type = mouse_child, .width = 10, .height = 10, .cursor = cursor_hand, .event_flags = mouse_left_single,
     .handler = unserved_click},
    {.type = mouse_end_of_parent, .cursor = cursor_none},
    {.type = mouse_end_of_list, .cursor = cursor_none},
};

using faulty_routines = frame::Routines610<faulty, faulty_mouse_rects>;
constinit GaugeHeader faulty = frame::gauge_header_610<faulty_routines>("faulty", faulty_elements, 40);

extern "C" {
constinit LinkageRecord Linkage = frame::module_linkage(&faulty);
}

std::uint32_t GAUGE_CALL unserved_click(void*, std::uint32_t) {
    // Slot 30 lies between element_list_plot and element_list_kill.
    using Unserved = std::uint32_t(GAUGE_CALL*)(std::uint32_t, std::uint32_t, std::uint32_t);
    auto service = reinterpret_cast<Unserved>(reinterpret_cast<void**>(ImportTable.services)[30]);
    return service(1, 2, 3) + 100;
}

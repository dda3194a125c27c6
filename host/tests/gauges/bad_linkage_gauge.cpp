// A module whose Linkage record does not start with 0x13: the host refuses it.
#include "frame/gauge_routines.h"

extern GaugeHeader bad;
constinit v610::StaticImageElement background = {
    .header = {.kind = element_static_image, .bitmap_id = 100, .gauge = &bad},
};
constinit ElementHeader* bad_elements[] = {&background.header, nullptr};
constinit MouseRect bad_mouse_rects[] = {{.type = mouse_end_of_list, .cursor = cursor_none}};
using bad_routines = frame::Routines610<bad, bad_mouse_rects>;
constinit GaugeHeader bad = frame::gauge_header_610<bad_routines>("bad", bad_elements, 40);

extern "C" {
constinit LinkageRecord Linkage = {
    .key = 0x12,
    .module_init = frame::module_init,
    .module_deinit = frame::module_deinit,
    .gauge_table = {&bad, nullptr},
};
}

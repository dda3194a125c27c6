// radio: a car-style radio and CD player for the cockpit panel, the gauge
// "tunebox" (version 700 header), 98 mm wide on the panel.
#include "frame/gauge_routines.h"
#include "radio/radio_controls.h"
#include "radio/radio_display.h"
#include "radio/radio_lifecycle.h"

using radio_routines = frame::Routines700<radio_gauge>;

// The header names the buttons' mouse rectangle list in word 20 and the
// gauge callback in word 21; the host takes both from there.
constinit GaugeHeader700 radio_gauge = frame::gauge_header_700<radio_routines>(
    "tunebox", radio_elements, 98, radio_mouse_rects.data(), radio_gauge_callback);

extern "C" {
constinit LinkageRecord Linkage = frame::module_linkage(&radio_gauge.header);
}

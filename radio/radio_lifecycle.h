// The radio's gauge callback: it sets the back ends up when the host installs
// the gauge, applies the display's visibility rule on every update, and tears
// the back ends down when the host kills the gauge.
#pragma once

#include <cstdint>

#include "frame/gauge_records.h"

// Acts on messages 2 (install; `extra` is the module's instance handle), 6
// (update) and 12 (kill); every other message does nothing.
void GAUGE_CALL radio_gauge_callback(GaugeHeader* gauge, std::int32_t message, std::uint32_t extra);

// The three steps, for the callback's messages.
void radio_install(std::uint32_t instance);
void radio_update(GaugeHeader* gauge);
void radio_kill();

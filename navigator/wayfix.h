// What the two halves of the wayfix navigator share: the dialled target
// (the digit rows of wayfix_gauge.cpp) and the distance and bearing
// (distance_bearing.cpp), which read the target and may cap it.
#pragma once

#include <cstdint>

#include "frame/gauge_records.h"

// The dialled target without its sign, moved click by click by the digit
// handlers and never recomputed from the digits: latitude in host latitude
// units (metres on the host's sphere, 10001750 = 90 degrees), longitude in
// 11930464.7176471 units per degree (2^32 per turn).
extern float target_lat;
extern float target_lon;

// Hemisphere counters: 0 north, 1 south; 0 west, 1 east.
extern double& lat_hemi;
extern double& lon_hemi;

// The distance text, whose first two source variables hold the aircraft
// latitude (token 0x47) and longitude (token 0x48).
extern v610::StringElement distance_string;

// What a string callback writes into its own element's string buffer: a
// fixed text, or one number formatted as wsprintfA formats it. Either is cut
// to the element's maximum characters, so the terminator always fits.
void element_text_write(v610::StringElement& element, const char* text);
void element_text_print(v610::StringElement& element, const char* format, int number);

// The callbacks of the pointer and the distance text.
double GAUGE_CALL bearing_value(ModuleVariable* heading);
double GAUGE_CALL distance_text(double aircraft_lat);

// Dialling the navigator's target the way a pilot does, by left clicks on
// the digit rows of a host::Panel, and the host's units of the aircraft
// position.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/panel.h"

namespace wayfix_test {

inline std::string wayfix_module() { return std::string(GAUGE_MODULE_DIR) + "/wayfix.so"; }

// Host latitude: metres north on the host's sphere, 10001750 = 90 degrees.
inline double host_lat(double degrees) { return degrees * 10001750.0 / 90.0; }
// Host longitude: 2^48 units per full turn eastward.
inline double host_lon(double degrees) { return degrees / 360.0 * 281474976710656.0; }

// A point inside each click area, most significant digit first: the
// hemisphere letter, then the digits of degrees, minutes and tenths.
constexpr std::int32_t lat_row_y = 17;
constexpr std::int32_t lat_click_x[] = {13, 63, 88, 138, 163, 203};
constexpr std::int32_t lon_row_y = 72;
constexpr std::int32_t lon_click_x[] = {13, 38, 63, 88, 138, 163, 203};

// Clicks a row from its start values to `text`, which reads like the screen:
// "N 47 27.0" or "E 008 33.0". Each digit is clicked up from 0 in turn,
// most significant first, so the totals take the same roundings every time.
inline void dial_row(host::Panel& panel, std::string_view text, const std::int32_t* click_x, std::int32_t y,
                     char second_letter) {
    unsigned area = 0;
    if (text.front() == second_letter) panel.click(click_x[0], y, 0x20000000);
    for (char c : text.substr(1)) {
        if (c < '0' || c > '9') continue;
        ++area;
        for (int n = 0; n < c - '0'; ++n) panel.click(click_x[area], y, 0x20000000);
    }
}

inline void dial_target(host::Panel& panel, std::string_view lat, std::string_view lon) {
    dial_row(panel, lat, lat_click_x, lat_row_y, 'S');
    dial_row(panel, lon, lon_click_x, lon_row_y, 'E');
}

}  // namespace wayfix_test

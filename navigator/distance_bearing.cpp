// The distance to the dialled target and the pointer towards it.
//
// Both callbacks compare the aircraft's position with the target on a flat
// earth: the latitude difference, and the longitude difference scaled by the
// mean cosine of the two latitudes, in minutes of arc (nautical miles of
// 1852.1759 metres). Each works it out by itself on every update.
//
// The arithmetic is part of the display: every working value is a float,
// rounded to single precision where it is stored, and each operation runs at
// the precision of its operands, so an operation between floats (float
// constants included) rounds to single precision at once, while one with a
// double constant is carried in double until it is stored. The build uses
// SSE arithmetic without contraction, so each float below rounds where it is
// written and nowhere else.
#include <climits>
#include <cmath>

#include "frame/module_exports.h"
#include "navigator/wayfix.h"

namespace {

constexpr float lat_cap = 10001750.0f;    // 90 degrees in host latitude units
constexpr float lon_cap = 2147483648.0f;  // 2^31, 180 degrees in module longitude units

constexpr float minutes_per_degree = 60.0f;  // the target's, and both latitudes' before the cosine
constexpr double aircraft_minutes_per_degree = 60.0;
constexpr double lat_units_per_minute_60th = 30.8695987654321;  // times 60: 1852.1759259 metres a minute
// Module longitude units in a hundredth of a minute: 0.6 times 3314.01797712418.
constexpr double lon_units_divisor_1 = 0.6;
constexpr double lon_units_divisor_2 = 3314.01797712418;
constexpr double host_lon_per_module_lon = 65536.0;
constexpr float full_turn_hundredths = 2160000.0f;
constexpr float hundredths_per_minute = 100.0f;
constexpr double radians_per_degree = 0.01745329252;
constexpr float half_turn_minutes = 10800.0f;
constexpr float full_turn_minutes = 21600.0f;
constexpr float cosine_count = 2.0f;

// Bearings are quantised to 5 degrees by the cosine of the true bearing:
// bearing_thresholds[k] is the cosine of the edge between 5k and 5(k + 1)
// degrees, to the nearest hundredth of a degree: 2.56, 7.69, 12.58, 17.45,
// 22.48, 27.50, 32.54, 37.53, 42.52, 47.47, 52.48, 57.52, 62.48, 67.48,
// 72.48, 77.53, 82.47 and 87.48 degrees.
constexpr double bearing_thresholds[18] = {
    0.999, 0.991, 0.976, 0.954, 0.924, 0.887, 0.843, 0.793, 0.737,
    0.676, 0.609, 0.537, 0.462, 0.383, 0.301, 0.216, 0.131, 0.044,
};
// Within 2.56 degrees of north, east, south or west the cardinal bearing wins.
constexpr double cardinal_edge = 0.999;

// The legs of the flat-earth triangle from the aircraft to the target.
struct TargetLegs {
    float dlat;  // minutes northward
    float dep;   // departure: minutes eastward, scaled by the mean cosine
};

// The steps both callbacks share. The caps are stored into the totals. The
// pointer also needs to know when the target lies more than half a turn to
// the east of the aircraft, so that the departure the shorter way round
// points west.
TargetLegs target_legs(double aircraft_lat, double aircraft_lon, bool west_flag_applies) {
    const float lat_sign = lat_hemi == 0.0 ? 1.0f : -1.0f;
    const float lon_sign = lon_hemi == 0.0 ? -1.0f : 1.0f;

    if (target_lat > lat_cap) target_lat = lat_cap;
    // Target latitude in minutes north; the float divisor rounds first.
    const float lat_t_60ths = target_lat * lat_sign / minutes_per_degree;
    const float lat_t = static_cast<float>(lat_t_60ths / lat_units_per_minute_60th);

    // Aircraft latitude in minutes north, in double until stored.
    const float lat_a = static_cast<float>(aircraft_lat / aircraft_minutes_per_degree / lat_units_per_minute_60th);

    if (target_lon > lon_cap) target_lon = lon_cap;
    // Target longitude in hundredths of a minute east, brought into 0 to a
    // full turn, then in minutes.
    float lon_t = static_cast<float>(target_lon * lon_sign / lon_units_divisor_1 / lon_units_divisor_2);
    if (lon_t < 0.0f) lon_t = lon_t + full_turn_hundredths;
    lon_t = lon_t / hundredths_per_minute;

    // Aircraft longitude, host units of 2^48 a turn, in minutes east.
    float lon_a = static_cast<float>(aircraft_lon / host_lon_per_module_lon / lon_units_divisor_1 /
                                     lon_units_divisor_2);
    lon_a = lon_a / hundredths_per_minute;

    // Cosines of both latitudes: minutes to degrees in float, the radians
    // and the cosine in double.
    const float lat_t_degrees = lat_t / minutes_per_degree;
    const float cos_t = static_cast<float>(std::cos(lat_t_degrees * radians_per_degree));
    const float lat_a_degrees = lat_a / minutes_per_degree;
    const float cos_a = static_cast<float>(std::cos(lat_a_degrees * radians_per_degree));

    const float dlat = lat_t - lat_a;
    float dlon = lon_t - lon_a;

    const bool west = west_flag_applies && lon_t > half_turn_minutes && dlon > half_turn_minutes;

    // The shorter way round.
    if (dlon < -half_turn_minutes) dlon = full_turn_minutes + dlon;
    if (dlon > half_turn_minutes) dlon = full_turn_minutes - dlon;

    const float cos_sum = cos_t + cos_a;
    const float cos_mean = cos_sum / cosine_count;
    float dep = cos_mean * dlon;
    if (west) dep = -dep;
    return {dlat, dep};
}

// The square root is taken in double of the float sum of the squares.
double legs_distance(const TargetLegs& legs) {
    const float dlat_squared = legs.dlat * legs.dlat;
    const float dep_squared = legs.dep * legs.dep;
    const float square_sum = dlat_squared + dep_squared;
    return std::sqrt(static_cast<double>(square_sum));
}

// Truncation toward zero. A distance too large for an int (possible only
// with an aircraft latitude beyond the poles) or not a number becomes
// INT_MIN, the value the processor's own conversion gives for it.
int distance_truncated(double distance) {
    if (!(distance > -2147483649.0 && distance < 2147483648.0)) return INT_MIN;
    return static_cast<int>(distance);
}

// The bearing from the cosine and sine of the true bearing, a multiple of 5
// from 0 to 355. The rules run in this order and each one whose condition
// holds assigns the bearing, so a later rule overrides an earlier one; that
// order settles the overlaps near east and west. The thresholds are doubles,
// compared with the single-precision cosine and sine.
int bearing_sector(float cosb, float sinb) {
    const double* T = bearing_thresholds;
    int t = 270;  // kept only when no rule holds: a position that is not a number
    // 355 down to 275 in the north-west and west.
    for (int k = 0; k <= 16; ++k)
        if (T[k + 1] < cosb && cosb <= T[k] && sinb < 0) t = 355 - 5 * k;
    if (cosb >= cardinal_edge && sinb <= 0) t = 0;
    if (cosb >= cardinal_edge && sinb >= 0) t = 0;
    // 5 up to 85 in the north-east.
    for (int k = 0; k <= 16; ++k)
        if (T[k + 1] < cosb && cosb <= T[k] && sinb >= 0) t = 5 + 5 * k;
    if (cosb >= 0 && sinb >= cardinal_edge) t = 90;
    if (cosb <= 0 && sinb >= cardinal_edge) t = 90;
    // 95 up to 175 in the south-east.
    for (int j = 17; j >= 1; --j)
        if (-T[j - 1] <= cosb && cosb < -T[j] && sinb > 0) t = 95 + 5 * (17 - j);
    if (cosb <= -cardinal_edge && sinb >= 0) t = 180;
    if (cosb <= -cardinal_edge && sinb <= 0) t = 180;
    // 185 up to 265 in the south-west.
    for (int k = 0; k <= 16; ++k)
        if (-T[k] <= cosb && cosb < -T[k + 1] && sinb <= 0) t = 185 + 5 * k;
    if (cosb >= 0 && sinb <= -cardinal_edge) t = 270;
    if (cosb <= 0 && sinb <= -cardinal_edge) t = 270;
    return t;
}

}  // namespace

// The pointer's own copies of the aircraft position, refreshed on every call.
constinit ModuleVariable aircraft_lat_var = {.token = 0x47};
constinit ModuleVariable aircraft_lon_var = {.token = 0x48};

// The distance in whole nautical miles, right-aligned in five characters.
// With both latitudes within 90 degrees it is at most 15273.
double GAUGE_CALL distance_text(double aircraft_lat) {
    const TargetLegs legs =
        target_legs(distance_string.text.source[0].value, distance_string.text.source[1].value, false);
    element_text_print(distance_string, "%5d", distance_truncated(legs_distance(legs)));
    return aircraft_lat;
}

// The pointer's rotation: the bearing to the target, quantised to 5 degrees,
// less the heading, so that it is the bearing relative to the nose,
// clockwise positive. The aircraft exactly at the target gives 270.
double GAUGE_CALL bearing_value(ModuleVariable* heading) {
    frame::host().lookup_var(&aircraft_lat_var);
    frame::host().lookup_var(&aircraft_lon_var);
    const TargetLegs legs = target_legs(aircraft_lat_var.value, aircraft_lon_var.value, true);
    const float dist = static_cast<float>(legs_distance(legs));
    int t = 270;
    if (dist != 0.0f) {
        const float cosb = legs.dlat / dist;
        const float sinb = legs.dep / dist;
        t = bearing_sector(cosb, sinb);
    }
    return t - heading->value;
}

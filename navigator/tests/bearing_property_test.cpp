// Random targets, dialled by clicks, seen from random aircraft positions and
// headings (fixed seed): the pointer's bearing is a multiple of 5 degrees in
// the sector, bounded by the angles of the threshold cosines, that holds the
// true flat-earth bearing; the distance text is the true flat-earth distance
// truncated, right-aligned in five characters.
//
// The truth is worked out here in double from the digits shown, so it
// differs from the gauge by the single-precision working values and by the
// totals that the clicks move; the tolerances cover both, and shrink the
// bearing's with the distance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "navigator/tests/wayfix_dial.h"

namespace {

using namespace wayfix_test;

constexpr double pi = 3.14159265358979323846;
double degrees(double radians) { return radians * 180.0 / pi; }
double radians(double degrees) { return degrees * pi / 180.0; }

// The cosines of the sector edges, from north: 2.56, 7.69, ... 87.48 degrees.
constexpr double threshold_cosines[18] = {
    0.999, 0.991, 0.976, 0.954, 0.924, 0.887, 0.843, 0.793, 0.737,
    0.676, 0.609, 0.537, 0.462, 0.383, 0.301, 0.216, 0.131, 0.044,
};

struct Sector {
    double from, to;  // degrees clockwise from north; `from` may be below 0
};

// The bearings that the pointer shows as t: edges at the threshold angles,
// mirrored into each quarter, and the four cardinal sectors 2.56 degrees
// either side of north, east, south and west.
Sector sector_of(int t) {
    auto edge = [](int k) { return degrees(std::acos(threshold_cosines[k])); };
    const double cardinal = edge(0);
    if (t == 0) return {-cardinal, cardinal};
    if (t < 90) return {edge(t / 5 - 1), t == 85 ? 90.0 - cardinal : edge(t / 5)};
    if (t == 90) return {90.0 - cardinal, 180.0 - edge(17)};
    if (t < 180) {
        const int j = 18 - (t - 90) / 5;
        return {180.0 - edge(j), 180.0 - edge(j - 1)};
    }
    if (t == 180) return {180.0 - cardinal, 180.0 + cardinal};
    if (t < 270) {
        const int k = (t - 185) / 5;
        return {180.0 + edge(k), t == 265 ? 270.0 - cardinal : 180.0 + edge(k + 1)};
    }
    if (t == 270) return {270.0 - cardinal, 270.0 + cardinal};
    const int k = (355 - t) / 5;
    return {t == 275 ? 270.0 + cardinal : 360.0 - edge(k + 1), 360.0 - edge(k)};
}

struct Target {
    std::string lat_text, lon_text;
    double lat_minutes;  // north
    double lon_minutes;  // east
};

Target random_target(std::mt19937& random) {
    std::uniform_int_distribution<int> lat_tenths(0, 90 * 600 - 1), lon_tenths(0, 180 * 600 - 1), coin(0, 1);
    const int lat = lat_tenths(random), lon = lon_tenths(random);
    const bool south = coin(random) == 1, east = coin(random) == 1;
    char lat_text[16], lon_text[16];
    std::snprintf(lat_text, sizeof lat_text, "%c %02d %02d.%d", south ? 'S' : 'N', lat / 600, lat % 600 / 10, lat % 10);
    std::snprintf(lon_text, sizeof lon_text, "%c %03d %02d.%d", east ? 'E' : 'W', lon / 600, lon % 600 / 10, lon % 10);
    return {lat_text, lon_text, (south ? -lat : lat) / 10.0, (east ? lon : -lon) / 10.0};
}

TEST(BearingProperty, PointerInTheTrueBearingsSectorAndDistanceTruncated) {
    std::mt19937 random(20261220);
    std::uniform_real_distribution<double> lat_degrees(-89.9, 89.9), lon_degrees(0.0, 360.0), heading(0.0, 360.0);
    constexpr int targets = 300, positions_per_target = 30;
    constexpr double position_tolerance = 0.05;  // minutes: the rounded totals and working values
    int checked = 0;

    for (int n = 0; n < targets; ++n) {
        const Target target = random_target(random);
        host::Panel panel(wayfix_module());
        dial_target(panel, target.lat_text, target.lon_text);

        for (int p = 0; p < positions_per_target; ++p) {
            const double aircraft_lat = lat_degrees(random), aircraft_lon = lon_degrees(random);
            const double aircraft_heading = heading(random);
            panel.set_variable(0x47, host_lat(aircraft_lat));
            panel.set_variable(0x48, host_lon(aircraft_lon));
            panel.set_variable(0x56, aircraft_heading);
            panel.update();

            const double dlat = target.lat_minutes - aircraft_lat * 60.0;
            const double dlon = std::remainder(target.lon_minutes - aircraft_lon * 60.0, 21600.0);
            if (std::fabs(std::fabs(dlon) - 10800.0) < 1.0) continue;  // half a turn: either way round
            const double mean_cosine = (std::cos(radians(target.lat_minutes / 60.0)) + std::cos(radians(aircraft_lat))) / 2.0;
            const double dep = mean_cosine * dlon;
            const double distance = std::hypot(dlat, dep);
            const double bearing = degrees(std::atan2(dep, dlat));

            const host::GaugeState state = panel.state();
            const double shown = *state.elements.at(1).result + aircraft_heading;
            const std::string text = state.elements.at(2).text.value_or("");
            SCOPED_TRACE("target " + target.lat_text + " " + target.lon_text + ", aircraft " +
                         std::to_string(aircraft_lat) + " " + std::to_string(aircraft_lon) + ", bearing " +
                         std::to_string(bearing) + ", distance " + std::to_string(distance));

            const long t = std::lround(shown);
            ASSERT_NEAR(shown, t, 1e-9);
            ASSERT_EQ(t % 5, 0);
            ASSERT_TRUE(t >= 0 && t <= 355) << t;
            const Sector sector = sector_of(static_cast<int>(t));
            const double tolerance = 0.02 + degrees(position_tolerance / distance);
            const double into = std::remainder(bearing - sector.from, 360.0);
            EXPECT_GE(into, -tolerance) << "shown " << t;
            EXPECT_LE(into, sector.to - sector.from + tolerance) << "shown " << t;

            ASSERT_EQ(text.size(), 5u) << '"' << text << '"';
            const int printed = std::stoi(text);
            EXPECT_EQ(std::to_string(printed), text.substr(text.find_first_not_of(' ')));
            EXPECT_GE(printed, std::floor(distance - position_tolerance));
            EXPECT_LE(printed, std::floor(distance + position_tolerance));
            ++checked;
        }
        ASSERT_TRUE(panel.take_faults().empty());
    }
    EXPECT_GT(checked, targets * positions_per_target * 9 / 10);
}

}  // namespace

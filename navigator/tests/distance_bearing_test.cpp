// Distance text and pointer for targets dialled by clicks, one case a row.
// The aircraft sits at latitude 0, longitude 0, heading 0 unless a row says
// otherwise. The pointer's value is what bearing_value returns; the host
// turns the sprite by that value times the rotation scale of -1.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "host/words.h"
#include "navigator/tests/wayfix_dial.h"

namespace {

using namespace wayfix_test;

struct EdgeCase {
    const char* name;
    const char* target_lat;
    const char* target_lon;
    double aircraft_lat;  // degrees north
    double aircraft_lon;  // degrees east
    double heading;       // degrees
    const char* distance;
    double bearing;
};

const EdgeCase edge_cases[] = {
    {"north", "N 01 00.0", "E 000 00.0", 0, 0, 0, "   60", 0},
    {"north_with_west_letter", "N 01 00.0", "W 000 00.0", 0, 0, 0, "   60", 0},
    {"east", "N 00 00.0", "E 001 00.0", 0, 0, 0, "   60", 90},
    {"west", "N 00 00.0", "W 001 00.0", 0, 0, 0, "   60", 270},
    {"south", "S 01 00.0", "E 000 00.0", 0, 0, 0, "   60", 180},
    {"thirty_degrees", "N 00 52.0", "E 000 30.0", 0, 0, 0, "   60", 30},
    // True bearings 2.48 and 2.67 degrees, either side of the 2.56-degree edge.
    {"inside_north_sector", "N 01 00.0", "E 000 02.6", 0, 0, 0, "   60", 0},
    {"past_north_sector", "N 01 00.0", "E 000 02.8", 0, 0, 0, "   60", 5},
    // Within a millionth of the 0.999 cosine, where the single-precision
    // working values put the cosine on the other side of the edge than exact
    // arithmetic: the true bearing of the first is just past the edge (cosine
    // 0.99899999), that of the second just inside it (0.99900002).
    {"edge_kept_by_float_cosine", "N 02 56.4", "E 000 07.9", 0, 0, 0, "  176", 0},
    {"edge_lost_by_float_cosine", "N 04 16.6", "E 000 11.5", 0, 0, 0, "  256", 5},
    // At the 12.58-degree edge: only single-precision steps give 15 here
    // (cosine 0.976000001 exactly; x87 intermediates give 10).
    {"single_precision_steps_at_edge", "N 04 10.2", "E 000 55.9", 0, 0, 0, "  256", 15},
    // Each rounding step shows in a truncated distance: the float divisor
    // 60 of the target latitude (16.999998 minutes; in double it is 17), the
    // float sum of the squares (0.6 and 0.8 minutes give 1; in double 0), the
    // float mean of the cosines (65; in double 66), and the totals moved
    // click by click (12 minutes east lies just short of 12).
    {"float_latitude_divisor", "N 00 17.0", "E 000 00.0", 0, 0, 0, "   16", 0},
    {"float_square_sum", "N 00 00.6", "E 000 00.8", 0, 0, 0, "    1", 55},
    {"float_cosine_mean", "N 00 16.9", "E 001 03.8", 0, 0, 0, "   65", 75},
    {"totals_moved_by_clicks", "N 00 00.0", "E 000 12.0", 0, 0, 0, "   11", 90},
    // The target lies more than half a turn east of the aircraft: the west
    // flag turns the departure westward.
    {"west_flag", "N 00 00.0", "W 001 00.0", 0, 1, 0, "  120", 270},
    {"zero_distance", "N 00 00.0", "W 000 00.0", 0, 0, 0, "    0", 270},
    {"from_45_north_to_start_values", "N 00 00.0", "W 000 00.0", 45, 0, 0, " 2700", 180},
    // 340 degrees westward is 20 degrees eastward.
    {"across_350_east", "N 00 00.0", "E 010 00.0", 0, 350, 0, " 1200", 90},
    {"latitude_cap", "N 99 00.0", "E 000 00.0", 0, 0, 0, " 5400", 0},
    {"longitude_cap", "N 00 00.0", "E 199 59.9", 0, 0, 0, "10800", 90},
    {"heading_30_target_east", "N 00 00.0", "E 001 00.0", 0, 0, 30, "   60", 60},
    {"heading_30_target_north", "N 01 00.0", "E 000 00.0", 0, 0, 30, "   60", -30},
};

void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.target_lat << ", " << c.target_lon; }

class DistanceBearing : public testing::TestWithParam<EdgeCase> {};

TEST_P(DistanceBearing, ShowsDistanceAndPointer) {
    const EdgeCase& c = GetParam();
    host::Panel panel(wayfix_module());
    panel.set_variable(0x47, host_lat(c.aircraft_lat));
    panel.set_variable(0x48, host_lon(c.aircraft_lon));
    panel.set_variable(0x56, c.heading);
    dial_target(panel, c.target_lat, c.target_lon);
    panel.update();
    EXPECT_TRUE(panel.take_faults().empty());

    const host::GaugeState state = panel.state();
    const host::ElementState& pointer = state.elements.at(1);
    const host::ElementState& distance = state.elements.at(2);
    EXPECT_EQ(distance.text, c.distance);
    ASSERT_TRUE(pointer.result.has_value());
    EXPECT_EQ(*pointer.result, c.bearing);
    EXPECT_EQ(pointer.sprite_rotation, -c.bearing);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, DistanceBearing, testing::ValuesIn(edge_cases),
                         [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// An aircraft latitude beyond the poles gives a distance of more than five
// digits, and one that is infinite or not a number none at all (the
// truncation then gives INT_MIN, as the processor's conversion does). The
// text is cut to the element's five characters, so nothing is written past
// the host's buffer, and the pointer still gets a bearing.
struct OutOfRangeCase {
    double aircraft_lat;  // host units
    const char* distance;
    double bearing;
};

const OutOfRangeCase out_of_range_cases[] = {
    {1e9, "53990", 180},
    {std::numeric_limits<double>::infinity(), "-2147", 270},
    {std::numeric_limits<double>::quiet_NaN(), "-2147", 270},
};

TEST(DistanceText, StaysInsideItsBufferForAnyAircraftLatitude) {
    for (const OutOfRangeCase& c : out_of_range_cases) {
        SCOPED_TRACE(c.aircraft_lat);
        host::Panel panel(wayfix_module());
        panel.set_variable(0x47, c.aircraft_lat);
        panel.update();
        EXPECT_TRUE(panel.take_faults().empty());
        const host::GaugeState state = panel.state();
        EXPECT_EQ(state.elements.at(2).text, c.distance);
        EXPECT_EQ(state.elements.at(1).result, c.bearing);
    }
}

// The pointer keeps its own copies of the aircraft position: it asks the
// host for the latitude, then the longitude, on every update, and never
// initialises them.
TEST(PointerPosition, LooksUpLatitudeThenLongitudeEveryUpdate) {
    host::Panel panel(wayfix_module());
    panel.update();
    panel.update();
    std::vector<std::int32_t> looked_up;
    for (const host::ServiceCall& call : panel.service_log()) {
        EXPECT_NE(call.service, "initialize_var");
        if (call.service == "lookup_var") looked_up.push_back(host::Words(call.arguments.at(0)).signed_word(0));
    }
    EXPECT_EQ(looked_up, (std::vector<std::int32_t>{0x47, 0x48, 0x47, 0x48}));
}

}  // namespace

// The order in which the pointer looks up the aircraft position; its
// distance and bearing cases are in distance_bearing.phs, which runs in both
// builds.
#include <gtest/gtest.h>

#include <vector>

#include "host/words.h"
#include "navigator/tests/wayfix_dial.h"

namespace {

using namespace wayfix_test;

// The pointer keeps its own copies of the aircraft position: it asks the
// host for the latitude, then the longitude, on every update, and never
// initialises them.
TEST(PointerPosition, LooksUpLatitudeThenLongitudeEveryUpdate) {
    host::PanelOptions options;
    options.log_services = true;
    host::Panel panel(wayfix_module(), options);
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

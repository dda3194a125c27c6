// The host's services as a module sees them: what the gauge routines of the
// frame forward, what they return, and the host words the host fills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/layout.h"
#include "host/machine_link.h"
#include "host/panel.h"
#include "host/words.h"

namespace host {
namespace {

PanelOptions logged() {
    PanelOptions options;
    options.log_services = true;
    return options;
}

std::string module_path(const char* name) { return std::string(GAUGE_MODULE_DIR) + "/" + name + ".so"; }

std::vector<std::string> services_called(const Panel& panel, std::size_t from) {
    std::vector<std::string> names;
    for (std::size_t n = from; n < panel.service_log().size(); ++n) names.push_back(panel.service_log()[n].service);
    return names;
}

TEST(Panel, Version610RoutinesForwardToTheirServicesWithTheFirstElement) {
    Panel panel(module_path("ZOLV_WIND_GAUGE"), logged());
    const Address bezel = panel.model().elements.front().address;
    const Address header = panel.model().header;

    panel.start();
    EXPECT_EQ(services_called(panel, 0),
              (std::vector<std::string>{"element_list_query", "element_list_install", "mouse_list_install",
                                        "mouse_list_register", "element_list_initialize", "initialize_var",
                                        "element_list_generate"}));
    const auto& log = panel.service_log();
    EXPECT_EQ(log[0].arguments, std::vector<Word>{bezel});
    EXPECT_EQ(log[1].arguments, (std::vector<Word>{bezel, 0}));
    // The background size address is the image record in word 15, plus 4.
    const Address image = Words(bezel).word(layout::static_image::image);
    ASSERT_NE(image, 0u);
    EXPECT_EQ(log[2].arguments[1], header);
    EXPECT_EQ(log[2].arguments[2], image + 4);
    EXPECT_EQ(Words(image).word(1), 302u);
    EXPECT_EQ(Words(image).word(2), 302u);
    EXPECT_EQ(log[3].arguments, (std::vector<Word>{log[2].arguments[0], header}));

    std::size_t before = log.size();
    panel.update();
    EXPECT_EQ(services_called(panel, before),
              (std::vector<std::string>{"element_list_update", "lookup_var", "element_list_plot"}));

    before = log.size();
    panel.stop();
    EXPECT_EQ(services_called(panel, before),
              (std::vector<std::string>{"mouse_list_unregister", "element_list_kill"}));
    EXPECT_TRUE(panel.take_faults().empty());
}

TEST(Panel, EachRoutineReturnsWhatItsLastServiceReturned) {
    Panel panel(module_path("ZOLV_WIND_GAUGE"), logged());
    panel.start();
    struct Case {
        unsigned routine;
        unsigned last_slot;
        std::vector<Word> arguments;
    } cases[] = {
        {layout::header::query, slot::element_list_query, {}},
        {layout::header::install, slot::mouse_list_register, {0}},
        {layout::header::initialize, slot::initialize_var, {}},
        {layout::header::update, slot::lookup_var, {}},
        {layout::header::generate, slot::element_list_generate, {0}},
        {layout::header::draw, slot::element_list_plot, {}},
        {layout::header::kill, slot::element_list_kill, {}},
    };
    Word result = 100;
    for (const Case& c : cases) {
        panel.set_service_result(c.last_slot, ++result);
        EXPECT_EQ(panel.call_routine(c.routine, c.arguments), std::optional<Word>(result)) << "header word " << c.routine;
    }
}

// Update k of a panel made at clock time t runs at t + k rate-ths of a
// second, to the nanosecond below, at rates that divide a second and rates
// that do not, over enough updates for the fractions to carry many times.
TEST(Panel, EachUpdateRunsAtItsShareOfASecondOnTheMachineClock) {
    for (const unsigned rate : {1u, 3u, 7u, 18u, 1000u, 999'999'937u}) {
        PanelOptions options;
        options.updates_per_second = rate;
        Panel panel(module_path("ZOLV_WIND_GAUGE"), options);
        const std::uint64_t base = machine::clock_ns();
        for (std::uint64_t k = 1; k <= 500; ++k) {
            panel.update();
            ASSERT_EQ(machine::clock_ns(), base + k * 1'000'000'000ULL / rate) << "rate " << rate << ", update " << k;
        }
    }
}

TEST(Panel, StringBuffersHoldTheMaximumAndATerminator) {
    Panel panel(module_path("ZOLV_WIND_GAUGE"), logged());
    panel.set_variable(343, 1000.0);
    panel.update();
    const Address text = panel.model().elements[2].address;
    EXPECT_NE(Words(text).word(layout::string::buffer), 0u);
    GaugeState state = panel.state();
    EXPECT_EQ(state.elements[2].text, "999Kt");
    EXPECT_EQ(state.elements[2].result, 999.0);
    EXPECT_TRUE(panel.take_faults().empty());
}

TEST(Panel, UnknownTokensReadAsZero) {
    Panel panel(module_path("ZOLV_WIND_GAUGE"), logged());
    panel.set_variable(344, 90.0);
    panel.update();
    // Heading (81) and speed (343) were never set.
    GaugeState state = panel.state();
    EXPECT_EQ(state.elements[1].sprite_rotation, 0.0);
    EXPECT_EQ(state.elements[2].text, " ----");
    EXPECT_EQ(state.elements[3].needle_angle, 270.0);
}

}  // namespace
}  // namespace host

// The host walks every list of a module to its end marker and no further.
#include <gtest/gtest.h>

#include "host/gauge_model.h"
#include "host/gauge_module.h"
#include "host/host_error.h"
#include "host/layout.h"
#include "host/words.h"

namespace host {
namespace {

// The probes are test gauges.
std::string module_path(const char* name) { return std::string(TEST_GAUGE_DIR) + "/" + name + ".so"; }

TEST(GaugeModel, ListsEndAtTheirFirstEndMarker) {
    GaugeModule module(module_path("probe610"));
    // The gauge table goes on after its null entry.
    EXPECT_EQ(module.gauge_table().size(), 1u);

    GaugeModel model = GaugeModel::read(module.gauge_header());
    EXPECT_EQ(model.name, "probe610");
    EXPECT_EQ(model.version, 610u);
    // The element list and the background's next-element list both name an
    // element after their null entry.
    ASSERT_EQ(model.elements.size(), 3u);
    EXPECT_EQ(Words(model.elements[1].address).word(layout::element::kind), layout::element::string);
    EXPECT_EQ(Words(model.elements[2].address).signed_word(layout::element::bitmap_id), 101);
    EXPECT_EQ(model.elements[2].parent, 0);
    EXPECT_EQ(model.elements[2].depth, 1u);

    // The failure list's end record has key 0 but other words set.
    ASSERT_EQ(model.elements[0].failures.size(), 1u);
    EXPECT_EQ(model.elements[0].failures[0].key, 5u);
    EXPECT_EQ(model.elements[0].failures[0].action, 6u);
}

TEST(GaugeModel, MouseListEndsAtTypeZeroAndKnowsEachRecordsParent) {
    GaugeModule module(module_path("probe700"));
    GaugeModel model = GaugeModel::read(module.gauge_header());
    std::vector<MouseRecord> records = read_mouse_list(Words(model.header).word(layout::header::mouse_rects));
    ASSERT_EQ(records.size(), 13u);  // the child record after the end is not read
    EXPECT_EQ(records[0].parent, -1);
    EXPECT_EQ(records[1].type, layout::mouse::parent);
    EXPECT_EQ(records[1].parent, 0);
    EXPECT_EQ(records[2].type, layout::mouse::tooltip);
    EXPECT_EQ(records[3].type, layout::mouse::child);
    EXPECT_EQ(records[3].parent, 1);
    EXPECT_EQ(records[7].parent, 5);
    EXPECT_EQ(records[12].type, layout::mouse::end_of_parent);
}

// Words 8 to 10 mean a key event, a handler and its data in a child record,
// an argument count, a text and argument records in a tooltip record.
TEST(GaugeModel, MouseRecordsHoldTheWordsOfTheirType) {
    GaugeModule module(module_path("probe700"));
    GaugeModel model = GaugeModel::read(module.gauge_header());
    std::vector<MouseRecord> records = read_mouse_list(Words(model.header).word(layout::header::mouse_rects));
    ASSERT_EQ(records.size(), 13u);

    const MouseRecord& plain_tooltip = records[2];
    EXPECT_EQ(Words::text_from(plain_tooltip.tooltip_text, 64), "Power");
    EXPECT_EQ(plain_tooltip.argument_count, 0u);
    EXPECT_EQ(plain_tooltip.arguments, 0u);
    EXPECT_EQ(plain_tooltip.handler, 0u);

    const MouseRecord& tooltip_with_inserts = records[6];
    EXPECT_EQ(Words::text_from(tooltip_with_inserts.tooltip_text, 64), "Track %1!s! of %2!s!");
    EXPECT_EQ(tooltip_with_inserts.argument_count, 2u);
    EXPECT_NE(tooltip_with_inserts.arguments, 0u);
    EXPECT_EQ(tooltip_with_inserts.key_event, 0u);

    const MouseRecord& eject = records[10];
    EXPECT_EQ(eject.type, layout::mouse::child);
    EXPECT_EQ(eject.key_event, 0x10003u);
    EXPECT_NE(eject.handler, 0u);
    EXPECT_EQ(eject.tooltip_text, 0u);
    EXPECT_EQ(eject.argument_count, 0u);
}

TEST(GaugeModule, RefusesModulesThatAreNotGauges) {
    struct Case {
        const char* module;
        const char* message;
    } cases[] = {
        {"bad_linkage", "Linkage word 0 is 0x12, expected 0x13"},
        {"not_a_gauge", "is not a gauge module: it does not export Linkage"},
        {"no_such_module", "cannot load module"},
    };
    for (const Case& c : cases) {
        try {
            GaugeModule module(module_path(c.module));
            ADD_FAILURE() << c.module << " was accepted";
        } catch (const HostError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace host

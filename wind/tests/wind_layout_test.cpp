// The wind indicator's records as the host reads them, word by word: every
// declared value of the gauge, so that a layout fault in the module shows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/gauge_model.h"
#include "host/gauge_module.h"
#include "host/layout.h"
#include "host/panel.h"
#include "host/words.h"

namespace host {
namespace {

namespace el = layout::element;

class WindLayout : public ::testing::Test {
protected:
    WindLayout() : module(std::string(GAUGE_MODULE_DIR) + "/ZOLV_WIND_GAUGE.so"), model(GaugeModel::read(module.gauge_header())) {}

    Words element(unsigned number) const { return Words(model.elements.at(number - 1).address); }
    Words variable(unsigned number, unsigned word) const { return element(number).offset(word); }

    GaugeModule module;
    GaugeModel model;
};

TEST_F(WindLayout, HeaderAndLinkage) {
    Words linkage(module.linkage());
    EXPECT_EQ(linkage.word(0), 0x13u);
    EXPECT_NE(linkage.word(1), 0u);
    EXPECT_NE(linkage.word(2), 0u);
    for (unsigned n : {3u, 4u, 5u}) EXPECT_EQ(linkage.word(n), 0u);
    EXPECT_EQ(linkage.word(6), module.gauge_header());
    EXPECT_EQ(linkage.word(7), 0u);
    Words import_table(module.import_table());
    EXPECT_EQ(import_table.word(0), 0x0Fu);
    EXPECT_EQ(import_table.word(2), 0u);
    EXPECT_EQ(import_table.word(3), 0u);

    Words header(module.gauge_header());
    EXPECT_EQ(header.word(0), 610u);
    EXPECT_EQ(header.text_at(1), "ZOLV_WIND_GAUGE");
    std::vector<Address> list = read_pointer_list(header.word(2), "element list");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], model.elements[0].address);
    for (unsigned n = 3; n <= 9; ++n) EXPECT_NE(header.word(n), 0u) << "routine word " << n;
    EXPECT_EQ(header.word(10), 0u);
    EXPECT_EQ(header.word(11), 83u);
    for (unsigned n = 12; n <= 21; ++n) EXPECT_EQ(header.word(n), 0u) << "word " << n;
}

TEST_F(WindLayout, ElementTree) {
    ASSERT_EQ(model.elements.size(), 6u);
    struct Expected {
        Word kind;
        std::int32_t bitmap, x, y, offset_x, offset_y;
        Word flags;
        std::vector<FailureEntry> failures;
    };
    const std::vector<FailureEntry> a = {{1, 2}};
    const std::vector<FailureEntry> b = {{11, 1}, {1, 1}};
    const Expected expected[] = {
        {el::static_image, 255, 0, 0, 0, 0, 0x4001, a},
        {el::sprite, 4096, 15, 14, 150, 150, 0x4000, b},
        {el::string, -1, 93, 113, 0, 0, 0x4003, a},
        {el::needle, 5376, 153, 150, 7, 89, 0x4003, a},
        {el::static_image, 9472, 144, 15, 0, 0, 0x4003, a},
        {el::static_image, 8192, 110, 115, 0, 0, 0x400F, a},
    };
    for (unsigned n = 0; n < 6; ++n) {
        SCOPED_TRACE("element " + std::to_string(n + 1));
        const Expected& e = expected[n];
        Words w(model.elements[n].address);
        EXPECT_EQ(model.elements[n].depth, n);  // each element's next list holds exactly the next one
        EXPECT_EQ(w.word(el::kind), e.kind);
        EXPECT_EQ(w.signed_word(el::bitmap_id), e.bitmap);
        EXPECT_EQ(w.signed_word(el::x), e.x);
        EXPECT_EQ(w.signed_word(el::y), e.y);
        EXPECT_EQ(w.signed_word(el::offset_x), e.offset_x);
        EXPECT_EQ(w.signed_word(el::offset_y), e.offset_y);
        EXPECT_EQ(w.word(el::gauge), model.header);
        EXPECT_EQ(w.word(el::image_flags), e.flags);
        EXPECT_EQ(w.word(el::special_flags), 0u);
        EXPECT_EQ(w.word(14), 0u);
        const auto& failures = model.elements[n].failures;
        ASSERT_EQ(failures.size(), e.failures.size());
        for (std::size_t f = 0; f < failures.size(); ++f) {
            EXPECT_EQ(failures[f].key, e.failures[f].key);
            EXPECT_EQ(failures[f].action, e.failures[f].action);
        }
        Words failure_list(w.word(el::failures));
        EXPECT_EQ(failure_list.word(3 * failures.size() + 1), 0u) << "end record action";
        EXPECT_EQ(failure_list.word(3 * failures.size() + 2), 0u) << "end record third word";
        for (std::size_t f = 0; f < failures.size(); ++f) EXPECT_EQ(failure_list.word(3 * f + 2), 0u);
    }
    EXPECT_EQ(element(6).word(el::next_elements), 0u);
    // Elements 1 to 5 each name exactly the next one.
    for (unsigned n = 1; n < 6; ++n) {
        std::vector<Address> next = read_pointer_list(element(n).word(el::next_elements), "next list");
        ASSERT_EQ(next.size(), 1u);
        EXPECT_EQ(next[0], model.elements[n].address);
    }
}

TEST_F(WindLayout, CompassCardBlocks) {
    Words card = element(2);
    namespace sp = layout::sprite;
    for (unsigned block : {sp::x_block, sp::y_block}) {
        EXPECT_EQ(card.word(block), 0u);
        EXPECT_EQ(card.word(block + sp::block_callback), 0u);
        EXPECT_EQ(card.double_at(block + sp::block_scale), 0.0);
    }
    EXPECT_EQ(card.word(sp::rotation_block), 81u);
    EXPECT_EQ(card.word(sp::rotation_block + sp::block_callback), 0u);
    EXPECT_EQ(card.double_at(sp::rotation_block + sp::block_scale), 1.0);
    EXPECT_EQ(card.word(sp::texture_scale_x), 0x3F733333u);
    EXPECT_EQ(card.word(sp::texture_scale_y), 0x3F733333u);
    EXPECT_EQ(card.word(sp::integer_47), 53u);
    EXPECT_EQ(card.word(sp::integer_48), 53u);
}

TEST_F(WindLayout, SpeedTextAndArrow) {
    namespace st = layout::string;
    Words text = element(3);
    EXPECT_EQ(text.word(st::source_1), 343u);
    EXPECT_EQ(text.word(st::source_2), 0u);
    EXPECT_EQ(text.word(st::source_3), 0u);
    EXPECT_NE(text.word(st::callback_610), 0u);
    EXPECT_EQ(text.word(st::width), 100u);
    EXPECT_EQ(text.word(st::height), 70u);
    EXPECT_EQ(text.word(st::foreground), 0x0000FFu);
    EXPECT_EQ(text.word(st::background), 0u);
    EXPECT_EQ(text.word(st::highlight), 0u);
    EXPECT_EQ(text.inline_text(st::font_name, st::font_name_bytes), "Courier New");
    char font[32];
    std::memcpy(font, reinterpret_cast<const char*>(static_cast<std::uintptr_t>(text.address_of(st::font_name))), 32);
    for (std::size_t n = std::strlen("Courier New"); n < 32; ++n) EXPECT_EQ(font[n], '\0') << "font byte " << n;
    EXPECT_EQ(text.word(st::font_weight), 700u);
    EXPECT_EQ(text.word(st::character_set), 1u);
    EXPECT_EQ(text.word(st::draw_text_flags), 0x25u);
    EXPECT_EQ(text.word(st::max_characters), 5u);

    namespace nd = layout::needle;
    Words arrow = element(4);
    EXPECT_EQ(arrow.word(nd::source), 344u);
    EXPECT_NE(arrow.word(nd::callback_610), 0u);
    EXPECT_EQ(arrow.word(nd::integer_26), 178u);
    EXPECT_EQ(arrow.word(nd::integer_27), 7u);
    EXPECT_EQ(arrow.word(nd::nonlinearity), 0u);
    EXPECT_EQ(arrow.word(nd::nonlinearity_count), 0u);
}

TEST(WindMouseList, OneEmptyParentHandedOverAtInstall) {
    // The list reaches the host only through the install routine.
    Panel panel(std::string(GAUGE_MODULE_DIR) + "/ZOLV_WIND_GAUGE.so");
    panel.start();
    ASSERT_TRUE(panel.mouse().registered());
    const Address list = panel.mouse().list();
    const Word types[] = {layout::mouse::parent, layout::mouse::end_of_parent, layout::mouse::end_of_list};
    for (unsigned n = 0; n < 3; ++n) {
        Words record(list + 4 * layout::mouse::words * n);
        EXPECT_EQ(record.word(layout::mouse::type), types[n]) << "record " << n + 1;
        EXPECT_EQ(record.signed_word(layout::mouse::cursor), -1) << "record " << n + 1;
        for (unsigned word = 1; word < layout::mouse::words; ++word) {
            if (word == layout::mouse::cursor) continue;
            EXPECT_EQ(record.word(word), 0u) << "record " << n + 1 << " word " << word;
        }
    }
    EXPECT_EQ(panel.mouse().records().size(), 2u);
    EXPECT_FALSE(panel.click(150, 150, host::layout::mouse::left_button).handled);
    EXPECT_FALSE(panel.click(150, 150, 0x80000000).handled);
}

}  // namespace
}  // namespace host

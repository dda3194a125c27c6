// A frame drawn over an earlier one where only some elements changed is
// drawn again there only: its pixels must be those of the whole frame drawn
// afresh. Each gauge goes through a series of changes (a sprite turned, a
// text or a colour changed, an icon, a needle, an element hidden or moved,
// other scales), each frame compared pixel for pixel with a new renderer's,
// once with every picture let go at once (drawn over the last frame) and
// once holding the last picture as the live bench does (drawn over the
// frame before it).
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstddef>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/layout.h"
#include "host/panel.h"
#include "host/render/gauge_renderer.h"

namespace host::render {
namespace {

// The first pixel in which two pictures of one size differ, and how many do;
// empty when none does.
std::string difference(const Image& image, const Image& expected) {
    // Sizes are compared first because the loop below runs over the width and height of `image`
    // and reads `expected` at the same places; with unequal sizes it could read outside the
    // smaller picture.
    if (image.width() != expected.width() || image.height() != expected.height())
        return "size " + std::to_string(image.width()) + "x" + std::to_string(image.height()) + " instead of " +
               std::to_string(expected.width()) + "x" + std::to_string(expected.height());
    int count = 0;
    std::string first;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.argb(x, y) != expected.argb(x, y)) {
                // The old count is tested, so only the first differing pixel in row order is
                // named: with (5, 2) and (1, 3) differing, the text is "2 pixels differ, the first
                // at (5, 2)".
                if (count++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
    return count == 0 ? std::string() : std::to_string(count) + " pixels differ, the first at " + first;
}

// The index of the first element of the kind that `accept` takes, or -1.
int find(const GaugeState& state, Word kind, const std::function<bool(const ElementState&)>& accept = {}) {
    // An empty `accept` cannot be called, so it is tested first and takes any element of the kind.
    for (std::size_t n = 0; n < state.elements.size(); ++n)
        if (state.elements[n].kind == kind && (!accept || accept(state.elements[n]))) return static_cast<int>(n);
    return -1;
}

int find_last(const GaugeState& state, Word kind) {
    // The index is unsigned, so it is compared before it is lowered: three elements are visited as
    // 2, 1, 0, and an empty list ends the loop at once.
    for (std::size_t n = state.elements.size(); n-- > 0;)
        if (state.elements[n].kind == kind) return static_cast<int>(n);
    return -1;
}

// Adds to the angle already there, so turns from successive steps build up. An element without a
// rotation stays without one.
void turn_sprites(GaugeState& state, double degrees) {
    for (ElementState& element : state.elements)
        if (element.sprite_rotation) *element.sprite_rotation += degrees;
}

// The new text always differs from the old one, and only in its last character: "30" becomes "34",
// "34" becomes "35", "35" becomes "34". A missing or empty text becomes "7", as `back()` needs at
// least one character.
void change_text(ElementState& element) {
    std::string text = element.text.value_or("");
    if (text.empty())
        text = "7";
    else
        text.back() = text.back() == '4' ? '5' : '4';
    element.text = text;
}

// One change and the options its frame is rendered with. `what` is also the key by which
// `GaugeCase::drawn_in_part` refers to the step, so a renamed step must be renamed there too.
struct Step {
    const char* what;
    std::function<void(GaugeState&)> change;
    RenderOptions options;
};

const RenderOptions one{1.0, Filter::nearest}, smooth_2{2.0, Filter::smooth}, smooth_1_5{1.5, Filter::smooth},
    nearest_2{2.0, Filter::nearest};

// Changes that leave the gauge without the kind of element they change do
// nothing.
const std::vector<Step>& steps() {
    // The order matters: all steps work on one state, so each starts from what the earlier ones
    // left, and the frames before it decide which picture can be drawn over.
    static const std::vector<Step> all = {
        {"sprites turned", [](GaugeState& s) { turn_sprites(s, 7); }, one},
        {"sprites turned again", [](GaugeState& s) { turn_sprites(s, 3.5); }, one},
        {"sprites turned back", [](GaugeState& s) { turn_sprites(s, -3.5); }, one},
        {"a string's text",
         [](GaugeState& s) {
             if (int n = find(s, layout::element::string); n >= 0) change_text(s.elements[n]);
         },
         one},
        {"two strings' texts and the sprites",
         [](GaugeState& s) {
             if (int n = find(s, layout::element::string); n >= 0) change_text(s.elements[n]);
             if (int n = find_last(s, layout::element::string); n >= 0) change_text(s.elements[n]);
             turn_sprites(s, 2);
         },
         one},
        {"a string's colour",
         [](GaugeState& s) {
             // Flipping bits gives another colour whatever the old one was, and leaves the top
             // byte alone: 0x00FFFFFF becomes 0x00BF9F7F.
             if (int n = find_last(s, layout::element::string); n >= 0) s.elements[n].foreground ^= 0x00406080u;
         },
         one},
        {"an icon's bitmap",
         [](GaugeState& s) {
             const int n = find(s, layout::element::icon, [&](const ElementState& e) { return e.number > 1; });
             if (n < 0) return;
             ElementState& icon = s.elements[n];
             // Switches between the first bitmap and the one after it: with `bitmap_id` 20, a
             // shown 20 becomes 21 and anything else becomes 20. The search asks for `number`
             // above 1 because of that second bitmap.
             icon.shown_bitmap = icon.shown_bitmap == icon.bitmap_id ? icon.bitmap_id + 1 : icon.bitmap_id;
         },
         one},
        {"needles turned",
         [](GaugeState& s) {
             for (ElementState& element : s.elements)
                 if (element.needle_angle) *element.needle_angle += 13;
         },
         one},
        {"a string hidden",
         [](GaugeState& s) {
             if (int n = find(s, layout::element::string, [](const ElementState& e) { return !e.hidden; }); n >= 0)
                 s.elements[n].hidden = true;
         },
         one},
        {"a string moved",
         [](GaugeState& s) {
             if (int n = find_last(s, layout::element::string); n >= 0) s.elements[n].x += 3;
         },
         one},
        {"the string shown again",
         [](GaugeState& s) {
             // Takes the first hidden string in element order, which is one hidden from the start
             // if it comes before the string hidden two steps earlier.
             if (int n = find(s, layout::element::string, [](const ElementState& e) { return e.hidden; }); n >= 0)
                 s.elements[n].hidden = false;
         },
         one},
        {"an image hidden",
         [](GaugeState& s) {
             const int n = find(s, layout::element::static_image,
                                [](const ElementState& e) { return e.number > 1 && !e.hidden; });
             // No later step shows this image again, so the frames at the other scales are drawn
             // without it.
             if (n >= 0) s.elements[n].hidden = true;
         },
         one},
        {"smooth at 2", [](GaugeState& s) { turn_sprites(s, 1); }, smooth_2},
        {"smooth at 2, sprites turned", [](GaugeState& s) { turn_sprites(s, 11); }, smooth_2},
        {"smooth at 2, a string's text",
         [](GaugeState& s) {
             if (int n = find_last(s, layout::element::string); n >= 0) change_text(s.elements[n]);
         },
         smooth_2},
        {"smooth at 1.5, sprites turned", [](GaugeState& s) { turn_sprites(s, 5); }, smooth_1_5},
        {"smooth at 1.5, sprites turned again", [](GaugeState& s) { turn_sprites(s, 5); }, smooth_1_5},
        {"smooth at 1.5, a string's text",
         [](GaugeState& s) {
             if (int n = find(s, layout::element::string); n >= 0) change_text(s.elements[n]);
         },
         smooth_1_5},
        {"nearest at 2, sprites turned", [](GaugeState& s) { turn_sprites(s, 5); }, nearest_2},
        {"nearest at 2, sprites turned again", [](GaugeState& s) { turn_sprites(s, 5); }, nearest_2},
        {"at 1 again, sprites turned", [](GaugeState& s) { turn_sprites(s, 5); }, one},
        {"at 1, sprites turned again", [](GaugeState& s) { turn_sprites(s, 5); }, one},
    };
    return all;
}

struct GaugeCase {
    const char* module;
    // The steps whose frames must be drawn in part, in both ways of holding
    // pictures.
    std::set<std::string> drawn_in_part;
};

// GoogleTest finds this by argument type and prints the module's name for the parameter instead of
// its raw bytes.
void PrintTo(const GaugeCase& gauge, std::ostream* out) { *out << gauge.module; }

class PartialRedraw : public ::testing::TestWithParam<GaugeCase> {};

TEST_P(PartialRedraw, GivesTheWholeFramesPixels) {
    const GaugeCase& gauge = GetParam();
    // Each way of holding pictures gets its own panel, state and renderer, so nothing kept in the
    // first pass reaches the second.
    for (const bool hold_last : {false, true}) {
        SCOPED_TRACE(hold_last ? "the last picture held" : "each picture let go");
        Panel panel(std::string(GAUGE_MODULE_DIR "/") + gauge.module);
        panel.start();
        // Every variable the gauge reads moved off zero.
        for (const ElementState& element : panel.state().elements)
            for (const SourceState& source : element.sources)
                if (source.token != 0) panel.set_variable(source.token, 10 + source.token % 50);
        panel.update();
        panel.update();
        // An assertion that ends the test: after a fault in the updates there is no sound state to
        // compare frames of.
        ASSERT_TRUE(panel.take_faults().empty());
        // The steps change this local state and hand it to `render`; the panel is not updated
        // again.
        GaugeState state = panel.state();

        GaugeRenderer renderer(panel);
        Image held = renderer.render(state);
        // Dropped before the first step, so that already the first changed frame meets a renderer
        // whose last picture nobody holds.
        if (!hold_last) held = Image();
        std::set<std::string> in_part;
        for (const Step& step : steps()) {
            SCOPED_TRACE(step.what);
            step.change(state);
            Image image = renderer.render(state, step.options);
            // Asked right after the render, since the answer is about the renderer's latest frame.
            if (renderer.drew_part_last()) in_part.insert(step.what);
            // Made anew for each step: with no earlier picture to draw over, it has to draw the
            // whole frame.
            GaugeRenderer whole(panel);
            const Image expected = whole.render(state, step.options);
            EXPECT_EQ(difference(image, expected), "");
            // Replaced only after the new frame is rendered: while frame n is drawn, picture n-1
            // is still held and n-2 has been let go.
            if (hold_last) held = std::move(image);
            else held = Image();
        }
        // Holds for gauges without needles too, where the step changes nothing.
        EXPECT_EQ(in_part.count("needles turned"), 0u);
        // Only the listed steps are required; others may be drawn in part without failing. A name
        // matching no step fails here, as its count is 0.
        for (const std::string& step : gauge.drawn_in_part) EXPECT_EQ(in_part.count(step), 1u) << step;
    }
}

// With the last picture held, a frame can be drawn only over the one two back. So the first step
// is not listed, and of the three steps at smooth 2 or at smooth 1.5 only the third is: it is the
// first with a picture of its own scale two frames back.
INSTANTIATE_TEST_SUITE_P(Gauges, PartialRedraw,
                         ::testing::Values(GaugeCase{"ZOLV_WIND_GAUGE.so", {}},
                                           GaugeCase{"wayfix.so",
                                                     {"sprites turned again", "sprites turned back", "a string's text",
                                                      "two strings' texts and the sprites", "smooth at 2, a string's text",
                                                      "smooth at 1.5, a string's text"}},
                                           GaugeCase{"radio.so", {"a string's colour", "an icon's bitmap"}}),
                         [](const ::testing::TestParamInfo<GaugeCase>& info) {
                             // A test name may hold only letters, digits and underscores, so the
                             // name is cut at the dot: "radio.so" gives "radio".
                             std::string name = info.param.module;
                             name = name.substr(0, name.find('.'));
                             return name == "ZOLV_WIND_GAUGE" ? std::string("wind") : name;
                         });

}  // namespace
}  // namespace host::render

// The drawing conventions, probed pixel by pixel on pictures of the real
// wind gauge: how needles and sprites turn, black transparency, hidden
// elements and text placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "host/layout.h"
#include "host/render/tests/wind_gauge_fixture.h"

namespace host::render::testing {
namespace {

constexpr double pi = 3.14159265358979323846;

struct Point {
    int x, y;
};

std::string at(Point p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

// The wind arrow: bitmap 21 x 179, pivot pixel (7, 89) on gauge pixel
// (153, 150); its red head crosses bitmap pixel (7, 160), 71 pixels below the
// pivot, on the way to the bottom end.
Point arrow_head(double turn_degrees) {
    const double a = turn_degrees * pi / 180.0;
    // (0, 71) turned clockwise on the screen (y down).
    return {static_cast<int>(std::lround(153 - 71 * std::sin(a))), static_cast<int>(std::lround(150 + 71 * std::cos(a)))};
}

using WindArrow = WindGauge;

TEST_F(WindArrow, TurnsItsBitmapClockwiseByItsValueAboutThePivot) {
    struct Case {
        double wind_from;  // heading 0: the arrow's value is wind_from + 180
        double value;
    };
    const Case cases[] = {{0, 180}, {90, 270}, {270, 90}, {180, 360}};
    for (const Case& c : cases) {
        SCOPED_TRACE("wind from " + std::to_string(c.wind_from));
        fly(0, c.wind_from, 0);
        ASSERT_DOUBLE_EQ(*panel_.state().elements[wind_arrow - 1].needle_angle, c.value);
        const Image image = picture();
        // The head where the value turns it to, and at none of the other
        // three quarters.
        for (double quarter : {0.0, 90.0, 180.0, 270.0}) {
            const Point p = arrow_head(c.value + quarter);
            EXPECT_EQ(is_red(image.rgb(p.x, p.y)), quarter == 0.0) << at(p) << " is " << hex(image.rgb(p.x, p.y));
        }
    }
    // The named cases: 180 puts the head at the top, 270 at the right.
    fly(0, 0, 0);
    EXPECT_TRUE(is_red(picture().rgb(153, 79)));
    fly(0, 90, 0);
    EXPECT_TRUE(is_red(picture().rgb(224, 150)));
}

TEST_F(WindArrow, AnAngleFromANonlinearityTablePointsTheBitmapsRightwardAxis) {
    // A table needle's angle is the direction, clockwise from the +x axis,
    // from the pivot to the table point; the bitmap's +x axis points there,
    // so the arrow's head (its +y side) lies a quarter turn further on.
    struct Case {
        double direction;
        Point head;
    };
    const Case cases[] = {{0, {153, 221}}, {90, {82, 150}}, {-90, {224, 150}}};
    fly(0, 0, 0);
    for (const Case& c : cases) {
        GaugeState state = panel_.state();
        state.elements[wind_arrow - 1].needle_angle = c.direction;
        const Image image = renderer_.render(state);
        EXPECT_TRUE(is_red(image.rgb(c.head.x, c.head.y))) << c.direction << ": " << at(c.head);
        const Point across{2 * 153 - c.head.x, 2 * 150 - c.head.y};
        EXPECT_FALSE(is_red(image.rgb(across.x, across.y))) << c.direction << ": " << at(across);
    }
}

// The compass card's labels, drawn by the artwork on a 4 x 6 glyph cell at 3
// card pixels a cell, centred 95.5 card pixels from the card's centre; the
// card is shown at 1 / 0.95 about gauge point (150, 150).
enum class Glyph { N, E, W };

struct CellProbe {
    double x, y;  // glyph cell: x right, y down from the top left
    bool ink;
};

std::vector<CellProbe> probes_of(Glyph glyph) {
    switch (glyph) {
        case Glyph::N:  // both uprights and the diagonal; no bars
            return {{0, 1.5, true}, {4, 4.5, true}, {2, 3, true}, {2, 0.3, false}, {2, 5.7, false}};
        case Glyph::E:  // three bars on the left upright; open on the right
            return {{2, 0, true}, {2, 6, true}, {0, 3, true}, {1.5, 3, true}, {3.5, 1.5, false}, {4, 4.5, false}};
        case Glyph::W:  // two slanting outer strokes meeting the middle vertex
            return {{0.5, 3, true}, {3.5, 3, true}, {2, 2.4, true}, {2, 0.3, false}, {2, 5.7, false}};
    }
    return {};
}

const char* name_of(Glyph glyph) { return glyph == Glyph::N ? "N" : glyph == Glyph::E ? "E" : "W"; }

// The gauge pixel of a cell point of the label that stands at `bearing`
// (degrees clockwise from the top of the screen), upright towards the rim.
Point label_pixel(double bearing, CellProbe probe, double shift_x = 0, double shift_y = 0) {
    constexpr double shown = 1.0 / 0.95;
    constexpr double cell = 3.0 * shown;
    constexpr double radius = 95.5 * shown;
    const double a = bearing * pi / 180.0;
    const double up_x = std::sin(a), up_y = -std::cos(a);  // towards the rim
    const double right_x = std::cos(a), right_y = std::sin(a);
    const double out = radius + (3.0 - probe.y) * cell, along = (probe.x - 2.0) * cell;
    return {static_cast<int>(std::floor(150 + shift_x + up_x * out + right_x * along)),
            static_cast<int>(std::floor(150 + shift_y + up_y * out + right_y * along))};
}

void expect_label(const Image& image, double bearing, Glyph glyph, double shift_x = 0, double shift_y = 0) {
    for (const CellProbe& probe : probes_of(glyph)) {
        const Point p = label_pixel(bearing, probe, shift_x, shift_y);
        const std::uint32_t colour = image.rgb(p.x, p.y);
        EXPECT_TRUE(probe.ink ? is_whitish(colour) : is_dark(colour))
            << name_of(glyph) << " at bearing " << bearing << ", cell (" << probe.x << ", " << probe.y << ") "
            << at(p) << " is " << hex(colour) << (probe.ink ? ", expected its stroke" : ", expected no stroke");
    }
}

using CompassCard = WindGauge;

TEST_F(CompassCard, TurnsCounterclockwiseByTheHeading) {
    // The heading mark and the arrow would cover labels.
    hide(heading_mark);
    hide(wind_arrow);
    struct Label {
        double bearing;
        Glyph glyph;
    };
    struct Case {
        double heading;
        std::vector<Label> labels;
    };
    const Case cases[] = {
        {0, {{0, Glyph::N}, {90, Glyph::E}, {270, Glyph::W}}},
        {90, {{0, Glyph::E}, {270, Glyph::N}, {180, Glyph::W}}},
        {270, {{0, Glyph::W}, {90, Glyph::N}, {180, Glyph::E}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("heading " + std::to_string(c.heading));
        fly(c.heading, 0, 0);
        ASSERT_DOUBLE_EQ(*panel_.state().elements[compass_card - 1].sprite_rotation, c.heading);
        const Image image = picture();
        for (const Label& label : c.labels) expect_label(image, label.bearing, label.glyph);
    }
}

TEST_F(CompassCard, XAndYValuesMoveTheTexture) {
    hide(heading_mark);
    hide(wind_arrow);
    // The x and y blocks (token 0, no callback) take the value their
    // variable holds, times their scale.
    set_double(compass_card, layout::sprite::x_block + layout::variable::value, 10.0);
    set_double(compass_card, layout::sprite::x_block + layout::sprite::block_scale, 1.0);
    set_double(compass_card, layout::sprite::y_block + layout::variable::value, 3.0);
    set_double(compass_card, layout::sprite::y_block + layout::sprite::block_scale, 2.0);
    fly(0, 0, 0);
    ASSERT_DOUBLE_EQ(*panel_.state().elements[compass_card - 1].sprite_x, 10.0);
    ASSERT_DOUBLE_EQ(*panel_.state().elements[compass_card - 1].sprite_y, 6.0);
    const Image image = picture();
    expect_label(image, 90, Glyph::E, 10, 6);
    expect_label(image, 0, Glyph::N, 10, 6);
}

using Transparency = WindGauge;

TEST_F(Transparency, BlackIsLeftOutOfEveryBitmapButTheBackground) {
    fly(0, 90, 12.4);
    const Image image = picture();
    const Bitmap& bezel_bitmap = *panel_.elements().bitmap(255);
    // The sprite's area art and texture are black at the corner over the
    // screw head: the screw shows.
    EXPECT_NE(bezel_bitmap.at(20, 20), 0u);
    EXPECT_EQ(image.rgb(20, 20), bezel_bitmap.at(20, 20));
    // The background's own black dial stays, opaque, and the whole picture
    // is opaque.
    EXPECT_EQ(image.argb(150, 95), 0xFF000000u);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.argb(x, y) >> 24, 0xFFu) << at({x, y});

    // Over the others: wherever an overlay's bitmap is black the picture is
    // what it is without that overlay, elsewhere the bitmap's colour.
    for (unsigned element : {heading_mark, aircraft_symbol}) {
        SCOPED_TRACE("element " + std::to_string(element));
        const ElementState state = panel_.state().elements[element - 1];
        const Bitmap& bitmap = *panel_.elements().bitmap(state.bitmap_id);
        const Image with = picture();
        hide(element);
        const Image without = picture();
        unsigned black = 0;
        for (int y = 0; y < bitmap.height; ++y) {
            for (int x = 0; x < bitmap.width; ++x) {
                const Point p{state.x + x, state.y + y};
                const std::uint32_t own = bitmap.at(x, y);
                black += own == 0;
                ASSERT_EQ(with.rgb(p.x, p.y), own == 0 ? without.rgb(p.x, p.y) : own) << at(p);
            }
        }
        EXPECT_GT(black, 0u);
    }
}

using HiddenElements = WindGauge;

TEST_F(HiddenElements, AreNotDrawnButTheirNextElementsAre) {
    auto red_pixels = [](const Image& image) {
        unsigned count = 0;
        for (int y = 113; y < 183; ++y)
            for (int x = 93; x < 193; ++x) count += is_red(image.rgb(x, y));
        return count;
    };
    struct Case {
        unsigned hidden;
        Point own;            // one of the hidden element's pixels when shown
        unsigned next;        // the element drawn over it
        Point next_pixel;     // one of that element's pixels; 0 for the text's red
    };
    // At heading 0 with the wind from 90: the card's ring crosses (22, 150)
    // at its W tick, the text is red, the arrow's head is at the right, the
    // heading mark's body covers (151, 25).
    const Case cases[] = {
        {compass_card, {22, 150}, speed_text, {0, 0}},
        {speed_text, {0, 0}, wind_arrow, {224, 150}},
        {wind_arrow, {224, 150}, heading_mark, {151, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hiding element " + std::to_string(c.hidden));
        fly(0, 90, 12.4);
        const Image shown = picture();
        hide(c.hidden);
        ASSERT_TRUE(panel_.state().elements[c.hidden - 1].hidden);
        const Image hidden = picture();
        if (c.hidden == speed_text) {
            EXPECT_GT(red_pixels(shown), 100u);
            EXPECT_EQ(red_pixels(hidden), 0u);
        } else {
            EXPECT_NE(shown.rgb(c.own.x, c.own.y), hidden.rgb(c.own.x, c.own.y)) << at(c.own);
        }
        if (c.hidden == compass_card) {
            EXPECT_TRUE(is_whitish(shown.rgb(c.own.x, c.own.y)));
            EXPECT_EQ(hidden.rgb(c.own.x, c.own.y), panel_.elements().bitmap(255)->at(c.own.x, c.own.y));
        }
        if (c.next == speed_text) {
            EXPECT_GT(red_pixels(hidden), 100u);
        } else {
            EXPECT_EQ(hidden.rgb(c.next_pixel.x, c.next_pixel.y), shown.rgb(c.next_pixel.x, c.next_pixel.y));
            EXPECT_FALSE(is_dark(hidden.rgb(c.next_pixel.x, c.next_pixel.y))) << at(c.next_pixel);
        }
        // Shown again for the next case.
        set_word(c.hidden, layout::element::image_flags,
                 record(c.hidden).word(layout::element::image_flags) & ~layout::element::hidden_flag);
    }
}

// The navigator's pointer: a 256-pixel texture with a grey needle from its
// centre to its top edge, shown 80 pixels across about gauge point (300, 50);
// its rotation is minus the bearing of the target relative to the nose.
TEST(NavigatorPointer, PointsAtTheTarget) {
    struct Case {
        const char* target;
        std::vector<Point> clicks;  // on the digit rows, from N 00 00.0 W 000 00.0
        double heading;
        double rotation;
        double pointing;  // screen bearing, degrees clockwise from up
    };
    const Point lat_hemi{10, 17}, lat_deg1{88, 17}, lon_hemi{10, 70}, lon_deg1{85, 70};
    const Case cases[] = {
        {"E 001 00.0", {lon_hemi, lon_deg1}, 0, -90, 90},
        {"W 001 00.0", {lon_deg1}, 0, -270, 270},
        {"N 01 00.0", {lat_deg1}, 0, 0, 0},
        {"S 01 00.0", {lat_hemi, lat_deg1}, 0, -180, 180},
        {"E 001 00.0 at heading 90", {lon_hemi, lon_deg1}, 90, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Panel panel(GAUGE_MODULE_DIR "/wayfix.so");
        panel.set_variable(0x56, c.heading);
        for (const Point& click : c.clicks) ASSERT_TRUE(panel.click(click.x, click.y, layout::mouse::left_button).handled);
        panel.update();
        ASSERT_TRUE(panel.take_faults().empty());
        ASSERT_DOUBLE_EQ(*panel.state().elements[1].sprite_rotation, c.rotation);
        GaugeRenderer renderer(panel);
        const Image image = renderer.render();
        for (double quarter : {0.0, 90.0, 180.0, 270.0}) {
            const double a = (c.pointing + quarter) * pi / 180.0;
            // 28 pixels out along the direction, on the needle's centre line.
            const Point p{static_cast<int>(std::floor(300 + 28 * std::sin(a))),
                          static_cast<int>(std::floor(50 - 28 * std::cos(a)))};
            const std::uint32_t colour = image.rgb(p.x, p.y);
            EXPECT_EQ(green_of(colour) >= 110, quarter == 0.0) << at(p) << " is " << hex(colour);
        }
    }
}

using SpeedText = WindGauge;

struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // inclusive
    bool empty() const { return right < left; }
    double centre_x() const { return (left + right + 1) / 2.0; }
    double centre_y() const { return (top + bottom + 1) / 2.0; }
};

Box red_ink(const Image& image, int x, int y, int width, int height) {
    Box box;
    for (int v = std::max(y - 20, 0); v < std::min(y + height + 20, image.height()); ++v)
        for (int u = std::max(x - 20, 0); u < std::min(x + width + 20, image.width()); ++u)
            if (is_red(image.rgb(u, v))) {
                box.left = std::min(box.left, u);
                box.right = std::max(box.right, u);
                box.top = std::min(box.top, v);
                box.bottom = std::max(box.bottom, v);
            }
    return box;
}

TEST_F(SpeedText, IsCentredInItsBoxOnOneLineAsLargeAsTheBoxAllows) {
    hide(wind_arrow);
    hide(aircraft_symbol);
    struct Case {
        Point position;
        int width, height;
        bool fills_width;  // otherwise the line's height fills the box's
    };
    const Case cases[] = {
        {{93, 113}, 100, 70, true},  // as declared
        {{20, 200}, 100, 70, true},
        {{40, 30}, 220, 40, false},
        {{180, 40}, 60, 70, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(at(c.position) + " " + std::to_string(c.width) + " x " + std::to_string(c.height));
        set_word(speed_text, layout::element::x, static_cast<Word>(c.position.x));
        set_word(speed_text, layout::element::y, static_cast<Word>(c.position.y));
        set_word(speed_text, layout::string::width, static_cast<Word>(c.width));
        set_word(speed_text, layout::string::height, static_cast<Word>(c.height));
        fly(0, 0, 123);
        ASSERT_EQ(*panel_.state().elements[speed_text - 1].text, "123Kt");
        const Box ink = red_ink(picture(), c.position.x, c.position.y, c.width, c.height);
        ASSERT_FALSE(ink.empty());
        EXPECT_GE(ink.left, c.position.x);
        EXPECT_LE(ink.right, c.position.x + c.width - 1);
        EXPECT_GE(ink.top, c.position.y);
        EXPECT_LE(ink.bottom, c.position.y + c.height - 1);
        // Centred across; down, the line's cell is centred, and digits and
        // capitals stand a little above its middle.
        EXPECT_NEAR(ink.centre_x(), c.position.x + c.width / 2.0, 2.0);
        EXPECT_NEAR(ink.centre_y(), c.position.y + c.height / 2.0, 1.0 + 0.08 * c.height);
        const int ink_width = ink.right - ink.left + 1, ink_height = ink.bottom - ink.top + 1;
        if (c.fills_width) {
            // Five characters of a monospaced face span the box.
            EXPECT_GE(ink_width, 0.85 * c.width);
            EXPECT_LT(ink_height, 0.5 * c.height);
        } else {
            EXPECT_LT(ink_width, 0.7 * c.width);
            EXPECT_GE(ink_height, 0.5 * c.height);
        }
    }
}

TEST_F(SpeedText, BlackColoursAreTransparent) {
    hide(wind_arrow);
    hide(aircraft_symbol);
    // Over the panel's corner, which is not black, so that what shows
    // through can be told from black.
    set_word(speed_text, layout::element::x, 0);
    set_word(speed_text, layout::element::y, 0);
    fly(0, 0, 123);
    const Image red_on_black = picture();
    set_word(speed_text, layout::string::background, 0x0000FF00);  // green
    const Image red_on_green = picture();
    set_word(speed_text, layout::string::foreground, 0);
    const Image black_on_green = picture();
    set_word(speed_text, layout::string::background, 0);
    const Image black_on_black = picture();
    hide(speed_text);
    const Image without = picture();

    // A pixel that the text covers fully, over something that is not black,
    // and one of the box that the text leaves.
    Point glyph{-1, -1};
    for (int y = 0; y < 69 && glyph.x < 0; ++y)
        for (int x = 0; x < 99 && glyph.x < 0; ++x)
            if (red_on_green.rgb(x, y) == 0xFF0000u && red_on_green.rgb(x + 1, y) == 0xFF0000u &&
                red_on_green.rgb(x, y + 1) == 0xFF0000u && without.rgb(x, y) != 0)
                glyph = {x, y};
    ASSERT_GE(glyph.x, 0);
    const Point corner{1, 1};
    ASSERT_NE(without.rgb(corner.x, corner.y), 0u);

    struct Case {
        const char* what;
        const Image& image;
        std::uint32_t glyph_colour, corner_colour;
    };
    const Case cases[] = {
        {"red on black", red_on_black, 0xFF0000, without.rgb(corner.x, corner.y)},
        {"red on green", red_on_green, 0xFF0000, 0x00FF00},
        {"black on green: the text cuts through", black_on_green, without.rgb(glyph.x, glyph.y), 0x00FF00},
        {"black on black", black_on_black, without.rgb(glyph.x, glyph.y), without.rgb(corner.x, corner.y)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.image.rgb(glyph.x, glyph.y), c.glyph_colour) << c.what << " at " << at(glyph);
        EXPECT_EQ(c.image.rgb(corner.x, corner.y), c.corner_colour) << c.what << " at " << at(corner);
    }
    // Black on black leaves no trace at all.
    for (int y = 0; y < without.height(); ++y)
        for (int x = 0; x < without.width(); ++x)
            ASSERT_EQ(black_on_black.argb(x, y), without.argb(x, y)) << at({x, y});
}

TEST(StringText, IsReadAsCodePage1252WithoutControlCharacters) {
    struct Case {
        const char* buffer;
        const char* utf8;
    };
    const Case cases[] = {
        {" 12Kt", " 12Kt"},          {"\x80", "\u20AC"},   {"\xE9t\xE9", "\u00E9t\u00E9"},
        {"a\r\nb\tc", "abc"},      {"\x81\x8D", ""},       {"\x99", "\u2122"},
        {"\xFF", "\u00FF"},
    };
    for (const Case& c : cases) EXPECT_EQ(text_as_utf8(c.buffer), c.utf8) << c.buffer;
}

}  // namespace
}  // namespace host::render::testing

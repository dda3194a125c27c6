// What the renderer keeps between frames: a frame whose elements look as in
// the one before is that picture again, not drawn; a changed frame drawn
// into the kept picture is the picture a new renderer draws, and a picture
// once returned never changes. And the PNG bytes of a box of a picture.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <optional>
#include <vector>
#include <string>
#include <utility>

#include "host/host_error.h"
#include "host/render/changed_box.h"
#include "host/render/png_output.h"
#include "host/render/tests/png_reading.h"
#include "host/render/tests/wind_gauge_fixture.h"

namespace host::render {
namespace {

using testing::WindGauge;

// The pixels of a picture as bytes, row after row.
std::string pixels_of(const Image& image) {
    cairo_surface_flush(image.surface());
    const unsigned char* data = cairo_image_surface_get_data(image.surface());
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(image.surface()));
    std::string pixels;
    for (int y = 0; y < image.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(data + y * stride), static_cast<std::size_t>(image.width()) * 4);
    return pixels;
}

class FrameReuse : public WindGauge {};

TEST_F(FrameReuse, AFrameThatLooksAsTheLastIsThatPictureNotDrawn) {
    fly(30, 120, 15);
    const Image first = picture();
    EXPECT_TRUE(renderer_.drew_last());
    const std::string drawn = pixels_of(first);
    // More updates with the same variables move nothing.
    fly(30, 120, 15);
    const Image again = picture();
    EXPECT_FALSE(renderer_.drew_last());
    EXPECT_EQ(again.surface(), first.surface());
    // Another scale is another picture.
    const Image larger = renderer_.render(RenderOptions{2.0, Filter::nearest});
    EXPECT_TRUE(renderer_.drew_last());
    EXPECT_EQ(larger.width(), 2 * first.width());
    EXPECT_EQ(pixels_of(first), drawn);
}

TEST_F(FrameReuse, AMovedElementIsDrawnAndAPictureHeldStaysAsItWas) {
    struct Case {
        const char* what;
        double heading, wind_from, speed;
    };
    const Case cases[] = {{"card turned", 75, 120, 15}, {"arrow turned", 75, 300, 15}, {"text changed", 75, 300, 42}};
    fly(30, 120, 15);
    Image held = picture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = pixels_of(held);
        fly(c.heading, c.wind_from, c.speed);
        Image now = picture();
        EXPECT_TRUE(renderer_.drew_last());
        EXPECT_NE(now.surface(), held.surface());  // the held picture was not drawn over
        EXPECT_EQ(pixels_of(held), before);
        EXPECT_NE(pixels_of(now), before);
        held = std::move(now);
    }
}

TEST_F(FrameReuse, APictureDrawnOverTheKeptOneIsWhatANewRendererDraws) {
    // The card turned, then the arrow and the text alone (the turned card
    // composited again), then the card again.
    const double flights[][3] = {{0, 300, 0}, {45, 255, 4.5}, {45, 100, 4.5}, {45, 100, 30}, {90, 210, 9}, {359, -59, 35.9}};
    for (const auto& [heading, wind_from, speed] : flights) {
        SCOPED_TRACE(heading);
        SCOPED_TRACE(wind_from);
        fly(heading, wind_from, speed);
        std::string reused;
        {
            const Image image = picture();  // let go at once: the next frame is drawn into it
            reused = pixels_of(image);
        }
        GaugeRenderer fresh(panel_);
        EXPECT_EQ(reused, pixels_of(fresh.render()));
    }
    // The kept picture was drawn over, not replaced, once let go.
    fly(10, 20, 5);
    cairo_surface_t* kept = picture().surface();
    fly(11, 20, 5);
    EXPECT_EQ(picture().surface(), kept);
}

TEST_F(FrameReuse, AnElementHiddenOrItsPivotMovedInItsRecordIsDrawnAgain) {
    fly(30, 120, 15);
    const std::string shown = pixels_of(picture());
    set_word(testing::wind_arrow, layout::element::offset_x, record(testing::wind_arrow).word(layout::element::offset_x) + 9);
    panel_.update();
    const std::string moved = pixels_of(picture());
    EXPECT_TRUE(renderer_.drew_last());
    EXPECT_NE(moved, shown);
    hide(testing::wind_arrow);
    panel_.update();
    const std::string hidden = pixels_of(picture());
    EXPECT_TRUE(renderer_.drew_last());
    EXPECT_NE(hidden, moved);
}

// A picture whose pixels differ in colour and opacity from place to place.
Image patterned(int width, int height, bool opaque) {
    Image image(width, height);
    cairo_t* cr = cairo_create(image.surface());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            cairo_set_source_rgba(cr, (x * 37 % 256) / 255.0, (y * 53 % 256) / 255.0, ((x + y) * 11 % 256) / 255.0,
                                  opaque ? 1.0 : ((x * y) % 5) / 4.0);
            cairo_rectangle(cr, x, y, 1, 1);
            cairo_fill(cr);
        }
    cairo_destroy(cr);
    return image;
}

TEST(PngBytes, HoldTheBoxOfThePictureAsItIs) {
    struct Case {
        const char* what;
        bool opaque;
        PixelBox box;
    };
    const Case cases[] = {{"whole, opaque", true, {0, 0, 13, 9}}, {"whole, with alpha", false, {0, 0, 13, 9}},
                          {"inner box", false, {3, 2, 6, 5}},    {"one pixel at the corner", true, {12, 8, 1, 1}},
                          {"a column", false, {5, 0, 1, 9}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Image image = patterned(13, 9, c.opaque);
        const std::string bytes = png_bytes(image, c.box);
        const Image back = png_picture(bytes);
        ASSERT_EQ(cairo_surface_status(back.surface()), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(back.width(), c.box.width);
        ASSERT_EQ(back.height(), c.box.height);
        EXPECT_EQ(cairo_image_surface_get_format(back.surface()), c.opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32);
        for (int y = 0; y < c.box.height; ++y)
            for (int x = 0; x < c.box.width; ++x)
                ASSERT_EQ(back.argb(x, y) | (c.opaque ? 0xFF000000u : 0), image.argb(c.box.x + x, c.box.y + y))
                    << "(" << x << ", " << y << ")";
    }
    const Image image = patterned(4, 4, true);
    for (const PixelBox& outside : {PixelBox{0, 0, 5, 4}, PixelBox{-1, 0, 2, 2}, PixelBox{3, 3, 2, 1}, PixelBox{0, 0, 0, 4}})
        EXPECT_THROW(png_bytes(image, outside), HostError);
}

TEST(ChangedBox, IsTheBoxOfThePixelsThatDiffer) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> changed;  // pixels (x, y)
        std::optional<PixelBox> box;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, std::nullopt},
        {"one pixel", {{4, 3}}, PixelBox{4, 3, 1, 1}},
        {"the corners", {{0, 0}, {12, 8}}, PixelBox{0, 0, 13, 9}},
        {"a diagonal", {{2, 6}, {5, 1}, {9, 4}}, PixelBox{2, 1, 8, 6}},
        {"the last column", {{12, 2}, {12, 5}}, PixelBox{12, 2, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Image before = patterned(13, 9, false);
        const Image now = patterned(13, 9, false);
        for (const auto& [x, y] : c.changed) {
            unsigned char* data = cairo_image_surface_get_data(now.surface());
            data[y * cairo_image_surface_get_stride(now.surface()) + 4 * x + 1] ^= 0x10;
        }
        cairo_surface_mark_dirty(now.surface());
        EXPECT_EQ(changed_box(now, before), c.box);
    }
}

}  // namespace
}  // namespace host::render

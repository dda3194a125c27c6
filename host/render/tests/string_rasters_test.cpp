// The cache of drawn strings: a look is drawn once, anything that changes
// its pixels draws it anew, and the least recently used goes when it is full.
#include <gtest/gtest.h>

#include <functional>

#include "host/render/font_faces.h"
#include "host/render/string_rasters.h"
#include "host/render/tests/wind_gauge_fixture.h"

namespace host::render {
namespace {

class StringRastersTest : public ::testing::Test {
protected:
    // Builds a new but equal look on every call, so a hit in the cache must come from comparing
    // values. Fields not set here keep their defaults, which the table of changes below relies on.
    StringLook look(const std::string& text) {
        StringLook look;
        look.text = text;
        look.face = fonts_.face("Courier New", 700);
        look.width = 100;
        look.height = 70;
        look.foreground = 0x0000FF;
        return look;
    }

    // Shared by all looks of a test, so that one font name and weight always gives the same face
    // pointer.
    FontFaces fonts_;
};

TEST_F(StringRastersTest, TheSameLookTwiceIsDrawnOnce) {
    StringRasters rasters;
    ASSERT_NE(look(" 12Kt").face, nullptr);
    cairo_surface_t* first = rasters.raster(look(" 12Kt")).surface();
    cairo_surface_t* again = rasters.raster(look(" 12Kt")).surface();
    // The same surface pointer shows that the stored raster came back, and the drawn() count
    // confirms it.
    EXPECT_EQ(first, again);
    EXPECT_EQ(rasters.drawn(), 1u);
    EXPECT_EQ(rasters.size(), 1u);
}

TEST_F(StringRastersTest, AnythingThatChangesThePixelsDrawsANewRaster) {
    struct Case {
        const char* what;
        std::function<void(StringLook&)> change;
    };
    const Case cases[] = {
        {"text", [](StringLook& l) { l.text = " 13Kt"; }},
        {"foreground", [](StringLook& l) { l.foreground = 0x00FF00; }},
        {"background", [](StringLook& l) { l.background = 0x202020; }},
        {"face", [this](StringLook& l) { l.face = fonts_.face("Impact", 400); }},
        {"box", [](StringLook& l) { l.width = 90; }},
        {"device scale", [](StringLook& l) { l.device_scale = 2.0; }},
        {"offset in the pixel", [](StringLook& l) { l.offset_x = 0.5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new cache for each row keeps the counts at one drawing before the change and two
        // after.
        StringRasters rasters;
        cairo_surface_t* before = rasters.raster(look(" 12Kt")).surface();
        StringLook changed = look(" 12Kt");
        c.change(changed);
        // Guards the row itself: if the change left the look equal, the checks below would say
        // nothing about the cache.
        ASSERT_FALSE(changed == look(" 12Kt"));
        cairo_surface_t* after = rasters.raster(changed).surface();
        EXPECT_NE(after, before);
        EXPECT_EQ(rasters.drawn(), 2u);
        // Both stay: going back draws nothing.
        EXPECT_EQ(rasters.raster(look(" 12Kt")).surface(), before);
        EXPECT_EQ(rasters.drawn(), 2u);
    }
}

TEST_F(StringRastersTest, AFullCacheDropsTheLeastRecentlyUsed) {
    StringRasters rasters(3);
    rasters.raster(look("a"));
    rasters.raster(look("b"));
    rasters.raster(look("c"));
    rasters.raster(look("a"));  // now b is the least recently used
    rasters.raster(look("d"));
    // Four looks were drawn and three places exist, so d must have pushed one out.
    EXPECT_EQ(rasters.size(), 3u);
    EXPECT_EQ(rasters.drawn(), 4u);
    // The kept looks are asked for first, because asking for b draws it again and pushes out
    // another one.
    rasters.raster(look("a"));
    rasters.raster(look("c"));
    rasters.raster(look("d"));
    EXPECT_EQ(rasters.drawn(), 4u) << "a, c and d are kept";
    rasters.raster(look("b"));
    EXPECT_EQ(rasters.drawn(), 5u) << "b was dropped";

    // However many texts come, the cache holds its capacity.
    StringRasters bounded;
    // 300 different texts are more than the default capacity of 256, so the last 44 each need a
    // place freed.
    for (int n = 0; n < 300; ++n) bounded.raster(look(std::to_string(n)));
    EXPECT_EQ(bounded.size(), bounded.capacity());
    EXPECT_EQ(bounded.capacity(), 256u);
}

using SpeedTextCache = testing::WindGauge;

TEST_F(SpeedTextCache, AFrameWhoseTextDidNotChangeDrawsNoText) {
    fly(0, 0, 12);
    picture();
    // Only the change in this count matters, since the first picture has already drawn the text
    // once.
    const std::size_t drawn = renderer_.strings().drawn();
    fly(90, 45, 12);  // card and arrow move, the text stays
    picture();
    EXPECT_EQ(renderer_.strings().drawn(), drawn);
    fly(90, 45, 13);
    picture();
    // A new speed costs exactly one drawing, even though the whole picture is made again.
    EXPECT_EQ(renderer_.strings().drawn(), drawn + 1);
    // Element numbers start at 1 and the state's list at 0.
    EXPECT_EQ(panel_.state().elements[testing::speed_text - 1].text, " 13Kt");
}

}  // namespace
}  // namespace host::render

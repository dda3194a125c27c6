// Contact sheets: how pictures are laid out and where each lands.
#include <gtest/gtest.h>

#include <cairo.h>

#include "host/render/contact_sheet.h"

namespace host::render {
namespace {

TEST(SheetLayout, ColumnsKeepTheSheetWithinAbout2400PixelsAndAtMost8) {
    struct Case {
        std::size_t count;
        int width, height;
        int columns, rows;
    };
    const Case cases[] = {
        {1, 302, 302, 1, 1},   {4, 302, 302, 4, 1},  {20, 302, 302, 7, 3}, {7, 302, 302, 7, 1},
        {20, 100, 50, 8, 3},   {3, 3000, 40, 1, 3},  {0, 302, 302, 1, 1},  {45, 345, 100, 6, 8},
    };
    for (const Case& c : cases) {
        const SheetLayout layout = sheet_layout(c.count, c.width, c.height);
        EXPECT_EQ(layout.columns, c.columns) << c.count << " of " << c.width;
        EXPECT_EQ(layout.rows, c.rows) << c.count << " of " << c.width;
        EXPECT_GE(layout.width, c.columns * c.width);
        EXPECT_GE(layout.height, c.rows * c.height);
        if (c.columns > 1) {
            EXPECT_LE(layout.width, 2400);
        }
    }
}

TEST(ContactSheet, PlacesEachPictureInOrder) {
    const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF};
    std::vector<SheetFrame> frames;
    for (std::uint32_t colour : colours) {
        Image image(30, 20);
        cairo_t* cr = cairo_create(image.surface());
        cairo_set_source_rgb(cr, (colour >> 16) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0);
        cairo_paint(cr);
        cairo_destroy(cr);
        frames.push_back({std::move(image), "caption"});
    }
    const Image sheet = contact_sheet("five", frames);
    const SheetLayout layout = sheet_layout(frames.size(), 30, 20);
    ASSERT_EQ(sheet.width(), layout.width);
    ASSERT_EQ(sheet.height(), layout.height);
    for (std::size_t n = 0; n < frames.size(); ++n) {
        const SheetPoint at = frame_origin(layout, n);
        EXPECT_EQ(sheet.rgb(at.x, at.y), colours[n]) << n;
        EXPECT_EQ(sheet.rgb(at.x + 29, at.y + 19), colours[n]) << n;
        EXPECT_NE(sheet.rgb(at.x + 30, at.y + 19), colours[n]) << n;
        EXPECT_NE(sheet.rgb(at.x + 29, at.y + 20), colours[n]) << n;
    }
    EXPECT_THROW(contact_sheet("none", {}), std::invalid_argument);
}

TEST(Thumbnail, FitsWithin160PixelsKeepingProportions) {
    struct Case {
        int width, height;
        int thumb_width, thumb_height;
    };
    const Case cases[] = {{302, 302, 160, 160}, {320, 80, 160, 40}, {50, 400, 20, 160}, {100, 60, 100, 60},
                          {40, 1000, 6, 160}};
    for (const Case& c : cases) {
        Image image(c.width, c.height);
        cairo_t* cr = cairo_create(image.surface());
        cairo_set_source_rgb(cr, 0, 0.6, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        const Image small = thumbnail(image);
        EXPECT_EQ(small.width(), c.thumb_width) << c.width << "x" << c.height;
        EXPECT_EQ(small.height(), c.thumb_height) << c.width << "x" << c.height;
        EXPECT_EQ(small.rgb(small.width() / 2, small.height() / 2), 0x0099FFu) << c.width << "x" << c.height;
    }
}

TEST(SheetCapacity, FillsASheetUpTo32767PixelsTall) {
    const int sizes[][2] = {{160, 160}, {30, 20}, {160, 40}, {3000, 40000}};
    for (const auto& size : sizes) {
        const std::size_t capacity = sheet_capacity(size[0], size[1]);
        const SheetLayout full = sheet_layout(capacity, size[0], size[1]);
        EXPECT_GE(capacity, 1u);
        if (size[1] < 30000) {
            EXPECT_LE(full.height, 32767) << size[0] << "x" << size[1];
            EXPECT_GT(sheet_layout(capacity + full.columns, size[0], size[1]).height, 32767) << size[0];
        }
    }
}

}  // namespace
}  // namespace host::render

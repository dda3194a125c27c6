// The bitmap decoder against edge headers: each field at and past its
// limits, and resources cut short in the palette or the pixel rows. Every
// case runs on a buffer of exactly the resource's size, so a read past its
// end shows in the sanitizer build.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "host/bitmap.h"

namespace host {
namespace {

// A resource built field by field: a 40-byte info header, then `extra`
// (masks, palette) and the pixel bytes.
struct Dib {
    std::uint32_t header_size = 40;
    std::int32_t width = 2;
    std::int32_t height = 2;
    std::uint16_t planes = 1;
    std::uint16_t bits = 8;
    std::uint32_t compression = 0;
    std::uint32_t colours_used = 2;
    std::vector<std::uint8_t> extra = {0x00, 0x00, 0xFF, 0,   // entry 0: red
                                       0xFF, 0x00, 0x00, 0};  // entry 1: blue
    // Bottom row first: 2 pixels and 2 bytes of padding a row.
    std::vector<std::uint8_t> pixels = {1, 0, 0, 0,   // bottom: blue, red
                                        0, 1, 0, 0};  // top: red, blue
    long cut = 0;  // bytes taken off the end

    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out(40, 0);
        auto put32 = [&](std::size_t at, std::uint32_t value) {
            for (int n = 0; n < 4; ++n) out[at + n] = static_cast<std::uint8_t>(value >> (8 * n));
        };
        put32(0, header_size);
        put32(4, static_cast<std::uint32_t>(width));
        put32(8, static_cast<std::uint32_t>(height));
        out[12] = static_cast<std::uint8_t>(planes);
        out[13] = static_cast<std::uint8_t>(planes >> 8);
        out[14] = static_cast<std::uint8_t>(bits);
        out[15] = static_cast<std::uint8_t>(bits >> 8);
        put32(16, compression);
        put32(32, colours_used);
        out.insert(out.end(), extra.begin(), extra.end());
        out.insert(out.end(), pixels.begin(), pixels.end());
        out.resize(out.size() - static_cast<std::size_t>(cut));
        return out;
    }
};

constexpr std::uint32_t red = 0xFF0000, blue = 0x0000FF;

std::optional<Bitmap> decode(const Dib& dib, std::string* error) {
    const std::vector<std::uint8_t> data = dib.bytes();
    // Exactly as long as the resource: nothing after it to read by mistake.
    auto exact = std::make_unique<std::uint8_t[]>(data.size());
    std::copy(data.begin(), data.end(), exact.get());
    return decode_dib(std::span<const std::uint8_t>(exact.get(), data.size()), error);
}

TEST(BitmapDecoder, DecodesEachDepthAndRowOrder) {
    Dib bottom_up;
    Dib top_down;
    top_down.height = -2;
    Dib rgb24;
    rgb24.bits = 24;
    rgb24.colours_used = 0;
    rgb24.extra.clear();
    rgb24.pixels = {0xFF, 0, 0, 0, 0, 0xFF, 0, 0,   // bottom: blue, red, padding
                    0, 0, 0xFF, 0xFF, 0, 0, 0, 0};  // top: red, blue
    Dib rgb32 = rgb24;
    rgb32.bits = 32;
    rgb32.pixels = {0xFF, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
    Dib fields = rgb32;
    fields.compression = 3;
    fields.extra = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
    Dib table24 = rgb24;  // a 24-bit bitmap with a colour table its pixels do not use
    table24.colours_used = 2;
    table24.extra = Dib().extra;

    struct Case {
        const char* name;
        Dib dib;
        std::uint32_t top_left, top_right, bottom_left;
    } cases[] = {
        {"8-bit bottom-up", bottom_up, red, blue, blue},
        {"8-bit top-down", top_down, blue, red, red},
        {"24-bit", rgb24, red, blue, blue},
        {"24-bit with a colour table", table24, red, blue, blue},
        {"32-bit", rgb32, red, blue, blue},
        {"32-bit bit fields", fields, red, blue, blue},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<Bitmap> bitmap = decode(c.dib, &error);
        ASSERT_TRUE(bitmap) << c.name << ": " << error;
        EXPECT_EQ(bitmap->width, 2) << c.name;
        EXPECT_EQ(bitmap->height, 2) << c.name;
        EXPECT_EQ(bitmap->at(0, 0), c.top_left) << c.name;
        EXPECT_EQ(bitmap->at(1, 0), c.top_right) << c.name;
        EXPECT_EQ(bitmap->at(0, 1), c.bottom_left) << c.name;
    }
}

TEST(BitmapDecoder, RefusesEveryEdgeHeaderWithItsReason) {
    struct Case {
        const char* name;
        Dib dib;
        const char* reason;
    };
    auto with = [](auto change) {
        Dib dib;
        change(dib);
        return dib;
    };
    const Case cases[] = {
        {"shorter than a header", with([](Dib& d) { d.extra.clear(), d.pixels.clear(), d.cut = 1; }),
         "39 bytes, shorter than a bitmap's 40-byte header"},
        {"header size 12", with([](Dib& d) { d.header_size = 12; }), "header size 12 is not"},
        {"header size past the end", with([](Dib& d) { d.header_size = 0xFFFFFFFF; }), "4294967295 bytes header runs past"},
        {"width 0", with([](Dib& d) { d.width = 0; }), "width 0 is out of range"},
        {"width -1", with([](Dib& d) { d.width = -1; }), "width -1 is out of range"},
        {"width INT_MIN", with([](Dib& d) { d.width = INT_MIN; }), "width -2147483648 is out of range"},
        {"width 16385", with([](Dib& d) { d.width = 16385; }), "width 16385 is out of range"},
        {"height 0", with([](Dib& d) { d.height = 0; }), "height 0 is out of range"},
        {"height INT_MIN", with([](Dib& d) { d.height = INT_MIN; }), "height -2147483648 is out of range"},
        {"height INT_MAX", with([](Dib& d) { d.height = INT_MAX; }), "height 2147483647 is out of range"},
        {"height 16385", with([](Dib& d) { d.height = 16385; }), "height 16385 is out of range"},
        {"height -16385", with([](Dib& d) { d.height = -16385; }), "height -16385 is out of range"},
        {"planes 0", with([](Dib& d) { d.planes = 0; }), "planes field is 0, not 1"},
        {"bits 0", with([](Dib& d) { d.bits = 0; }), "0 bits per pixel is not supported"},
        {"bits 4", with([](Dib& d) { d.bits = 4; }), "4 bits per pixel is not supported"},
        {"bits 16", with([](Dib& d) { d.bits = 16; }), "16 bits per pixel is not supported"},
        {"bits 65535", with([](Dib& d) { d.bits = 65535; }), "65535 bits per pixel is not supported"},
        {"run-length compression", with([](Dib& d) { d.compression = 1; }), "compression 1 with 8 bits"},
        {"bit fields at 24 bits", with([](Dib& d) { d.bits = 24, d.compression = 3; }), "compression 3 with 24 bits"},
        {"bit fields cut off", with([](Dib& d) { d.bits = 32, d.compression = 3, d.extra = {0, 0}, d.pixels.clear(); }),
         "colour masks run past the end"},
        {"other bit fields",
         with([](Dib& d) { d.bits = 32, d.compression = 3, d.extra = std::vector<std::uint8_t>(12, 0xFF); }),
         "only the colour masks"},
        {"palette of 257", with([](Dib& d) { d.colours_used = 257; }), "palette has 257 entries, more than 256"},
        {"palette of UINT_MAX", with([](Dib& d) { d.colours_used = 0xFFFFFFFF; }), "palette has 4294967295 entries"},
        {"colour table of UINT_MAX at 24 bits", with([](Dib& d) { d.bits = 24, d.colours_used = 0xFFFFFFFF; }),
         "palette of 4294967295 entries (bytes 40 to 17179869220) runs past the end"},
        {"palette truncated", with([](Dib& d) { d.colours_used = 16; }), "palette of 16 entries (bytes 40 to 104) runs past"},
        {"palette of 256 implied and missing", with([](Dib& d) { d.colours_used = 0; }), "palette of 256 entries"},
        {"last row one byte short", with([](Dib& d) { d.cut = 1; }),
         "pixel rows are truncated: 2 rows of 4 bytes from byte 48 need 56 bytes, the resource has 55 bytes"},
        {"no pixel rows", with([](Dib& d) { d.pixels.clear(); }), "pixel rows are truncated"},
        {"rows of the widest bitmap", with([](Dib& d) { d.width = 16384, d.height = -16384; }), "pixel rows are truncated"},
        {"pixel past the palette", with([](Dib& d) { d.pixels[4] = 2; }), "pixel (0, 0) names palette entry 2 of 2"},
        {"first pixel past the palette in a later row", with([](Dib& d) { d.pixels[0] = 2, d.pixels[1] = 255; }),
         "pixel (0, 1) names palette entry 2 of 2"},
        {"last pixel past the palette in a later row", with([](Dib& d) { d.pixels[1] = 255; }),
         "pixel (1, 1) names palette entry 255 of 2"},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<Bitmap> bitmap = decode(c.dib, &error);
        EXPECT_FALSE(bitmap) << c.name << " was decoded";
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

// A short palette's indices are checked sixteen bytes at a time and the rest
// one by one: an index past it is found wherever it lies in rows about those
// lengths, and a whole 256-colour palette takes any byte.
TEST(BitmapDecoder, FindsAnIndexPastAShortPaletteWhereverItLies) {
    for (const std::int32_t width : {1, 15, 16, 17, 31, 32, 33}) {
        Dib dib;
        dib.width = width;
        dib.height = -1;
        const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
        dib.pixels.assign(stride, 1);
        std::string error;
        EXPECT_TRUE(check_dib(dib.bytes(), &error)) << width << ": " << error;
        for (const std::int32_t x : {0, 15, 16, width - 1}) {
            if (x >= width) continue;
            Dib wrong = dib;
            wrong.pixels[static_cast<std::size_t>(x)] = 2;
            const std::vector<std::uint8_t> data = wrong.bytes();
            EXPECT_FALSE(check_dib(data, &error)) << width << " wide, index 2 at " << x;
            EXPECT_NE(error.find("pixel (" + std::to_string(x) + ", 0) names palette entry 2 of 2"), std::string::npos)
                << width << " wide, at " << x << ": " << error;
        }
        // The padding after a row's pixels is no pixel.
        if (stride > static_cast<std::size_t>(width)) {
            Dib padded = dib;
            padded.pixels.back() = 200;
            EXPECT_TRUE(check_dib(padded.bytes(), &error)) << width << ": " << error;
        }
        Dib whole = dib;
        whole.colours_used = 0;
        whole.extra.assign(4 * 256, 0x40);
        whole.pixels.assign(stride, 255);
        const std::optional<Bitmap> bitmap = decode(whole, &error);
        ASSERT_TRUE(bitmap) << width << ": " << error;
        EXPECT_EQ(bitmap->at(width - 1, 0), 0x404040u) << width;
    }
}

}  // namespace
}  // namespace host

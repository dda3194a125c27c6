// The project's PNG writer read back by the libraries every page and tool
// uses: its zlib streams by zlib, its PNG files by libpng (through cairo),
// over a table of data and pictures chosen for what the writer does with
// them (runs of every length about a match's limit, noise, transparency,
// odd widths, more symbols than one block holds), and streams written with
// the codes of the one before, whose symbols they may lack.
#include <cairo.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/render/fast_deflate.h"
#include "host/render/image.h"
#include "host/render/png_output.h"
#include "host/render/tests/png_reading.h"

namespace host::render {
namespace {

std::string inflated(const std::string& stream, std::size_t size) {
    std::string data(size + 1, '\0');
    uLongf length = static_cast<uLongf>(data.size());
    const int status = uncompress(reinterpret_cast<Bytef*>(data.data()), &length,
                                  reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size()));
    EXPECT_EQ(status, Z_OK);
    data.resize(length);
    return data;
}

// The 256 byte values, in order.
std::string every_byte_value() {
    std::string bytes;
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    return bytes;
}

std::string noise(std::size_t size, unsigned seed, int spread) {
    std::mt19937 random(seed);
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(random() % static_cast<unsigned>(spread));
    return data;
}

TEST(ZlibStream, InflatesToItsData) {
    struct Case {
        const char* what;
        std::string data;
    };
    const std::string every_byte = every_byte_value();
    std::vector<Case> cases = {{"nothing", ""},
                               {"one byte", "x"},
                               {"two bytes the same", "aa"},
                               {"three bytes the same", "aaa"},
                               {"every byte value", every_byte},
                               {"noise across every value", noise(5000, 1, 256)},
                               {"small differences", noise(20000, 2, 5)},
                               {"more symbols than one block holds", noise(200000, 3, 256)},
                               {"a long run after noise", noise(300, 4, 256) + std::string(100000, '\7')}};
    // Runs about the longest match (258): what is left after whole matches
    // is 0, 1, 2 or more bytes.
    for (std::size_t run : {4u, 257u, 258u, 259u, 260u, 261u, 516u, 517u, 518u})
        cases.push_back({"a run", "ab" + std::string(run, 'c') + "d"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.data.size()) + " bytes");
        std::string stream = "before";
        append_zlib_stream(reinterpret_cast<const unsigned char*>(c.data.data()), c.data.size(), stream);
        ASSERT_EQ(stream.compare(0, 6, "before"), 0);
        EXPECT_EQ(inflated(stream.substr(6), c.data.size()), c.data);
    }
}

TEST(ZlibStream, TakesRunsGivenAsCounts) {
    // A stream given bytes, three at a time and "the last byte again n
    // times" carries what the bytes one by one would; the Adler-32 it sums
    // at once is zlib's.
    std::string stream, data;
    {
        ZlibStream writer(stream);
        std::mt19937 random(5);
        for (int part = 0; part < 400; ++part) {
            auto value = static_cast<unsigned char>(random() % 3 == 0 ? 0 : random() % 256);
            if (random() % 2 == 0) {
                writer.byte(value);
                data += static_cast<char>(value);
            } else {
                // A pixel's three bytes, zero at times.
                const std::uint32_t pixel = random() % 4 == 0 ? 0 : static_cast<std::uint32_t>(random());
                writer.three_bytes(pixel);
                for (int shift = 0; shift < 24; shift += 8) data += static_cast<char>((pixel >> shift) & 0xFF);
                value = static_cast<unsigned char>(pixel >> 16);
            }
            const std::size_t count = random() % 4 == 0 ? random() % 100000 : random() % 600;
            writer.repeat(count);
            data.append(count, static_cast<char>(value));
        }
        writer.finish();
    }
    EXPECT_EQ(inflated(stream, data.size()), data);
}

TEST(ZlibStream, WrittenWithTheCodesOfTheStreamBefore) {
    // Streams one after another with the counts of the one before: the
    // first of them gathers its blocks, each after it is one block with the
    // codes the counts give, whose symbols the stream before may lack (a
    // byte value, a match length) or that it may have had alone.
    struct Case {
        const char* what;
        std::string data;
    };
    const std::string every_byte = every_byte_value();
    const std::vector<Case> cases = {
        {"small differences", noise(20000, 6, 5)},
        {"every byte value, none of them before", every_byte + every_byte},
        {"one byte", "x"},
        {"nothing", ""},
        {"runs of every length", "ab" + std::string(3, 'c') + std::string(258, 'd') + std::string(1000, 'e') + "f"},
        {"noise across every value", noise(70000, 7, 256)},
        {"a long run after noise", noise(300, 8, 256) + std::string(100000, '\7')},
        {"small differences again", noise(5000, 9, 3)},
    };
    SymbolCounts counts;
    EXPECT_TRUE(counts.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.data.size()) + " bytes");
        std::string stream = "before";
        {
            ZlibStream writer(stream, &counts);
            const auto* data = reinterpret_cast<const unsigned char*>(c.data.data());
            // Bytes one by one, as three a word (pixels) and as runs.
            std::size_t at = 0;
            std::vector<std::uint32_t> words;
            while (at < c.data.size()) {
                const std::size_t part = std::min<std::size_t>(c.data.size() - at, 1 + at % 7 * 3);
                if (at % 2 == 0 && part % 3 == 0) {
                    words.clear();
                    for (std::size_t n = 0; n < part; n += 3)
                        words.push_back(data[at + n] | data[at + n + 1] << 8 | static_cast<std::uint32_t>(data[at + n + 2]) << 16);
                    writer.pixels(words.data(), words.size());
                } else {
                    for (std::size_t n = 0; n < part; ++n) writer.byte(data[at + n]);
                }
                at += part;
            }
            writer.finish();
        }
        EXPECT_FALSE(counts.empty());
        ASSERT_EQ(stream.compare(0, 6, "before"), 0);
        EXPECT_EQ(inflated(stream.substr(6), c.data.size()), c.data);
    }
}

Image decoded(const std::string& png) {
    Image back = png_picture(png);
    EXPECT_EQ(cairo_surface_status(back.surface()), CAIRO_STATUS_SUCCESS);
    return back;
}

// A picture whose pixels `paint` gives as premultiplied ARGB.
Image picture(int width, int height, const std::function<std::uint32_t(int, int)>& paint) {
    Image image(width, height);
    cairo_surface_flush(image.surface());
    unsigned char* data = cairo_image_surface_get_data(image.surface());
    const int stride = cairo_image_surface_get_stride(image.surface());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = paint(x, y);
            std::memcpy(data + y * stride + 4 * x, &pixel, 4);
        }
    cairo_surface_mark_dirty(image.surface());
    return image;
}

std::uint32_t premultiplied(std::uint32_t alpha, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    auto times = [alpha](std::uint32_t c) { return (c * alpha + 127) / 255; };
    return alpha << 24 | times(red) << 16 | times(green) << 8 | times(blue);
}

// The premultiplied ARGB pixel as the picture holds it.
std::uint32_t raw_pixel(const Image& image, int x, int y) {
    std::uint32_t pixel;
    std::memcpy(&pixel,
                cairo_image_surface_get_data(image.surface()) + y * cairo_image_surface_get_stride(image.surface()) + 4 * x,
                4);
    return pixel;
}

struct PictureCase {
    const char* what;
    int width, height;
    std::function<std::uint32_t(int, int)> paint;
};

std::vector<PictureCase> picture_cases() {
    auto hash = [](int x, int y) { return static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u) * 2246822519u; };
    return {
        {"flat", 40, 30, [](int, int) { return 0xFF336699u; }},
        {"noisy", 37, 23, [hash](int x, int y) { return 0xFF000000u | (hash(x, y) >> 8); }},
        {"transparent", 16, 8, [](int, int) { return 0u; }},
        {"alpha of every level", 64, 4,
         [](int x, int y) { return premultiplied(static_cast<std::uint32_t>(x * 4 + y), 200, 17, 255); }},
        {"one pixel", 1, 1, [](int, int) { return 0xFF010203u; }},
        {"odd width, gradient", 301, 7,
         [](int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x) << 16 | static_cast<std::uint32_t>(y * 30) << 8; }},
        {"flat rows longer than a match", 1000, 3, [](int, int y) { return y == 1 ? 0xFFFFFFFFu : 0xFF000000u; }},
        {"larger than one block", 400, 200, [hash](int x, int y) { return 0xFF000000u | (hash(x, y) >> 8); }},
    };
}

void expect_same_pixels(const Image& back, const Image& image, const PixelBox& box) {
    ASSERT_EQ(back.width(), box.width);
    ASSERT_EQ(back.height(), box.height);
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x) {
            const std::uint32_t expected = image.argb(box.x + x, box.y + y);
            // A transparent pixel has no colour.
            ASSERT_EQ(back.argb(x, y), expected >> 24 == 0 ? 0 : expected) << "(" << x << ", " << y << ")";
        }
}

TEST(PngBytes, ReadBackAsTheirPictures) {
    for (const PictureCase& c : picture_cases()) {
        SCOPED_TRACE(c.what);
        const Image image = picture(c.width, c.height, c.paint);
        const PixelBox whole{0, 0, c.width, c.height};
        expect_same_pixels(decoded(png_bytes(image, whole)), image, whole);
        if (c.width > 2 && c.height > 2) {
            const PixelBox inner{1, 1, c.width - 2, c.height - 2};
            expect_same_pixels(decoded(png_bytes(image, inner)), image, inner);
        }
    }
}

// Draws `over` on a copy of `below` at the box's corner, as the page does.
Image drawn_over(const Image& below, const Image& over, const PixelBox& box) {
    Image result(below.width(), below.height());
    cairo_t* cr = cairo_create(result.surface());
    cairo_set_source_surface(cr, below.surface(), 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr, over.surface(), box.x, box.y);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(result.surface());
    return result;
}

TEST(PngBytesOfChanges, DrawnOverThePictureBeforeMakeTheNewOne) {
    struct Case {
        const char* what;
        std::function<bool(int, int)> changed;
    };
    const Case cases[] = {
        {"one pixel", [](int x, int y) { return x == 5 && y == 4; }},
        {"a ring", [](int x, int y) { const int d = (x - 60) * (x - 60) + (y - 50) * (y - 50); return d > 900 && d < 1600; }},
        {"every other pixel", [](int x, int y) { return (x + y) % 2 == 0; }},
        {"rows apart", [](int, int y) { return y % 7 == 3; }},
        {"all of it", [](int, int) { return true; }},
    };
    auto hash = [](int x, int y) { return static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u) * 2246822519u; };
    const Image before = picture(121, 101, [&](int x, int y) {
        return x < 30 ? 0u : x < 60 ? premultiplied(128, 10, 200, 30) : 0xFF000000u | (hash(x, y) >> 8);
    });
    // Each file written on its own, and with the codes of the file before
    // (of another case, whose symbols differ).
    SymbolCounts counts;
    for (const Case& c : cases) {
        for (const bool with_counts : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (with_counts ? ", with the codes of the file before" : ""));
            const Image now = picture(121, 101, [&](int x, int y) {
                return c.changed(x, y) ? 0xFF000000u | (hash(y, x) >> 8) : raw_pixel(before, x, y);
            });
            for (const PixelBox& box : {PixelBox{0, 0, 121, 101}, PixelBox{3, 2, 100, 90}}) {
                const std::optional<std::string> png = png_bytes_of_changes(now, before, box, with_counts ? &counts : nullptr);
                ASSERT_TRUE(png.has_value());
                const Image back = decoded(*png);
                ASSERT_EQ(back.width(), box.width);
                const Image shown = drawn_over(before, back, box);
                for (int y = 0; y < 101; ++y)
                    for (int x = 0; x < 121; ++x) {
                        const bool inside = x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
                        ASSERT_EQ(shown.argb(x, y), (inside ? now : before).argb(x, y)) << "(" << x << ", " << y << ")";
                    }
            }
        }
    }
}

TEST(PngBytesOfChanges, RefuseAChangedPixelThatIsNotOpaque) {
    const Image before = picture(8, 8, [](int, int) { return 0xFF202020u; });
    const Image now = picture(8, 8, [](int x, int y) { return x == 6 && y == 2 ? premultiplied(100, 255, 0, 0) : 0xFF202020u; });
    EXPECT_FALSE(png_bytes_of_changes(now, before, {0, 0, 8, 8}).has_value());
    // Outside the box it is no concern of the frame's.
    EXPECT_TRUE(png_bytes_of_changes(now, before, {0, 0, 5, 8}).has_value());
    EXPECT_THROW(png_bytes_of_changes(now, picture(8, 7, [](int, int) { return 0u; }), {0, 0, 8, 7}), HostError);
    EXPECT_THROW(png_bytes_of_changes(now, before, {4, 4, 5, 4}), HostError);
}

}  // namespace
}  // namespace host::render

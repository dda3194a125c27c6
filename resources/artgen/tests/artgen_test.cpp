// Checks the BMP output format against an independent reader, the palette
// reduction rules, and the generated bitmaps' sizes and key colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "artwork.h"
#include "bmp_writer.h"
#include "canvas.h"
#include "glyphs.h"
#include "test_files.h"

namespace fs = std::filesystem;
using artgen::Canvas;
using artgen::Rgb;
using artgen::rgb;
using artgen_test::BmpFile;
using artgen_test::fresh_dir;
using artgen_test::read_bmp;

// Drives the generator at three depths. The first tests paint small canvases in memory, pass them
// through quantise, and compare the indexed result, or the file that write_bmp8 makes of it, with
// the source canvas pixel by pixel. The glyph tests rasterise text shapes and measure text widths
// without touching the disk. The GeneratedArt tests instead open bitmaps found under
// generated_artwork() and hold them against tables of sizes and colours. The tests that write
// files work in a directory from fresh_dir and remove it when they finish.
TEST(BmpWriter, HeaderPaddingAndPaletteRoundTrip) {
    // Width 5 needs three padding bytes per row; the rows differ so that a
    // top-down/bottom-up mix-up shows.
    const std::vector<Rgb> colours = {rgb(0x000000), rgb(0xFF8C00), rgb(0x123456),
                                      rgb(0xFFFFFF), rgb(0x010101)};
    // The colour index is (x + y) % 5, so row 0 starts at colour 0, row 1 at colour 1 and row 2 at
    // colour 2. All five colours occur, which the check on colours_used depends on.
    Canvas canvas(5, 3, colours[0]);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) canvas.set(x, y, colours[static_cast<std::size_t>(x + y) % 5]);
    }
    // The cycle gives each colour three pixels and puts 0xFF8C00 here. Overwriting it leaves four
    // black pixels and two of 0xFF8C00, so the palette still has five entries.
    canvas.set(4, 2, colours[0]);

    const fs::path dir = fresh_dir("artgen_bmp");
    const fs::path path = dir / "t.bmp";
    artgen::write_bmp8(path, artgen::quantise(canvas));
    const BmpFile f = read_bmp(path);

    // The left side is the size stated in the file's header, the right side the number of bytes
    // really on disk.
    EXPECT_EQ(f.file_size, f.bytes.size());
    EXPECT_EQ(f.reserved, 0u);
    EXPECT_EQ(f.info_size, 40u);
    EXPECT_EQ(f.width, 5);
    EXPECT_EQ(f.height, 3);  // positive: bottom-up
    EXPECT_EQ(f.planes, 1u);
    EXPECT_EQ(f.bit_count, 8u);
    EXPECT_EQ(f.compression, 0u);  // BI_RGB
    EXPECT_EQ(f.colours_used, colours.size());
    // With five colours the palette takes 20 bytes, so the pixels start at 14 + 40 + 20 = 74.
    // Three rows of 8 bytes add 24, which makes the whole file 98 bytes long.
    EXPECT_EQ(f.pixel_offset, 14u + 40u + 4u * f.colours_used);
    EXPECT_EQ(f.image_size, 8u * 3u);
    EXPECT_EQ(f.bytes.size(), f.pixel_offset + f.image_size);
    EXPECT_EQ(f.palette.at(0), rgb(0x000000));  // black leads the table
    for (std::size_t row = 0; row < 3; ++row) {
        // Bytes 5 to 7 of each 8-byte row are padding. Here row counts rows as stored, and the
        // check holds in either vertical order because every row is padded alike.
        for (std::size_t pad = 5; pad < 8; ++pad) {
            EXPECT_EQ(f.byte(f.pixel_offset + row * 8 + pad), 0u);
        }
    }
    // colour_at is asked with canvas coordinates, so this passes only if the reader undoes the
    // bottom-up storage. Five colours fit the palette easily, hence exact equality rather than a
    // tolerance.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(f.colour_at(x, y), canvas.at(x, y)) << x << "," << y;
    }
    fs::remove_all(dir);
}

TEST(Quantiser, ReducesToPaletteKeepingExactColoursAndTransparency) {
    // A smooth field of thousands of colours, with a block of a colour that
    // must stay exact, a block of transparent black and a row of near-black
    // pixels that must not turn transparent.
    Canvas canvas(96, 96, rgb(0x000000));
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x) {
            // Red and green run from 40 to 230 and blue from 1 to 96, so the casts lose nothing.
            // Blue never reaches 0, so no pixel of the field is black by accident.
            canvas.set(x, y, {static_cast<std::uint8_t>(x * 2 + 40), static_cast<std::uint8_t>(y * 2 + 40),
                              static_cast<std::uint8_t>((x + y) / 2 + 1)});
        }
    }
    const Rgb keep = rgb(0x5A6B7C);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            canvas.set(x, y, keep);
            canvas.set(88 + x, y, rgb(0x000000));
        }
    }
    // This row is painted last and replaces the field's bottom row with 0x000001, 0x010001 and
    // 0x020001 in turn. They are the colours most easily merged with black.
    for (int x = 0; x < 96; ++x) canvas.set(x, 95, {static_cast<std::uint8_t>(x % 3), 0, 1});

    // Passing the colour here is what entitles it to an exact palette entry. Black is not passed,
    // yet the loop below expects it to come through unchanged as well.
    const Rgb exact[] = {keep};
    const artgen::IndexedImage image = artgen::quantise(canvas, exact);
    ASSERT_LE(image.palette.size(), 256u);
    ASSERT_EQ(image.pixels.size(), 96u * 96u);

    int worst = 0;
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x) {
            const Rgb want = canvas.at(x, y);
            const Rgb got = image.palette.at(image.pixels[static_cast<std::size_t>(y * 96 + x)]);
            // Two rules apply. The kept colour and black must match exactly, while any other pixel
            // may shift a little but must never land on black, since that would punch a
            // transparent hole in the picture.
            if (want == keep || want == rgb(0x000000)) {
                ASSERT_EQ(got, want) << x << "," << y;
            } else {
                ASSERT_NE(got, rgb(0x000000)) << x << "," << y;
                // The 8-bit channels are promoted to int before the subtraction, so a difference
                // may be negative without wrapping. The result is the largest error in a single
                // channel, not a distance over all three.
                worst = std::max({worst, std::abs(want.r - got.r), std::abs(want.g - got.g),
                                  std::abs(want.b - got.b)});
            }
        }
    }
    EXPECT_LE(worst, 16);  // 256 entries approximate this field closely
}

TEST(Glyphs, EveryCharacterHasItsOwnShape) {
    const std::string characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.:-+/";
    // Holds the rasters of the characters handled so far, in the order of the string, so drawn[i]
    // belongs to characters[i] in the failure message.
    std::vector<std::vector<Rgb>> drawn;
    for (const char ch : characters) {
        Canvas canvas(20, 28, rgb(0x000000));
        canvas.fill(artgen::text_shape(std::string(1, ch), {10.0, 14.0}, 18.0, 0.0, 2.0), rgb(0xFFFFFF));
        std::vector<Rgb> pixels;
        for (int y = 0; y < 28; ++y) {
            for (int x = 0; x < 20; ++x) pixels.push_back(canvas.at(x, y));
        }
        // Fails when the black pixels make up the whole canvas, that is, when the shape left no
        // mark on it.
        EXPECT_NE(std::count(pixels.begin(), pixels.end(), rgb(0x000000)), std::ssize(pixels))
            << "'" << ch << "' draws nothing";
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_NE(drawn[i], pixels) << "'" << ch << "' looks like '" << characters[i] << "'";
        }
        // Stored only after the comparisons, otherwise a character would be compared with itself.
        // The move is harmless because pixels is declared anew on each pass.
        drawn.push_back(std::move(pixels));
    }
    // Lower-case letters are not in the character set, and text made of spaces alone has nothing
    // to draw. Both are reported by an exception rather than by an empty shape.
    EXPECT_THROW(artgen::text_shape("a", {10.0, 14.0}, 18.0, 0.0, 2.0), std::invalid_argument);
    EXPECT_THROW(artgen::text_shape("  ", {10.0, 14.0}, 18.0, 0.0, 2.0), std::invalid_argument);
}

TEST(Glyphs, TextWidthCountsNarrowMarks) {
    EXPECT_DOUBLE_EQ(artgen::text_width("N", 6.0), 4.0);
    // At height 6 a cell is 4 wide and a gap 1.5, so two letters take 4 + 1.5 + 4 = 9.5. Doubling
    // the height doubles everything, gaps included, as the next line shows.
    EXPECT_DOUBLE_EQ(artgen::text_width("NE", 6.0), 9.5);  // two cells and the gap between
    EXPECT_DOUBLE_EQ(artgen::text_width("NE", 12.0), 19.0);
    EXPECT_DOUBLE_EQ(artgen::text_width("8.5", 6.0), 4.0 + 1.2 + 4.0 + 2 * 1.5);
    // A space is narrower than a letter but wider than the point, 2.5 against 1.2, and it has a
    // gap on both sides like any other character.
    EXPECT_DOUBLE_EQ(artgen::text_width("8 5", 6.0), 4.0 + 2.5 + 4.0 + 2 * 1.5);
    // No characters means no gaps either; counting gaps as length minus one without a special case
    // would give -1.5.
    EXPECT_DOUBLE_EQ(artgen::text_width("", 6.0), 0.0);
}

TEST(Artwork, ReportsWriteFailure) {
    const fs::path dir = fresh_dir("artgen_fail");
    const fs::path blocker = dir / "not_a_dir";
    // The temporary stream is closed at the end of this statement, so a regular file already
    // stands where write_artwork is told to put its output. No directory can be made at that path.
    std::ofstream(blocker) << "x";
    EXPECT_THROW(artgen::write_artwork(blocker), std::runtime_error);
    fs::remove_all(dir);
}

class GeneratedArt : public ::testing::Test {
protected:
    static BmpFile load(const char* name) { return read_bmp(artgen_test::generated_artwork() / name); }
};

TEST_F(GeneratedArt, EveryBitmapHasItsSizeAndAValidPalette) {
    struct Expected {
        const char* file;
        int width, height;
    };
    const Expected sizes[] = {
        {"wind/255.bmp", 302, 302},       {"wind/4096.bmp", 256, 256},
        {"wind/4099.bmp", 269, 265},      {"wind/5376.bmp", 21, 179},
        {"wind/8192.bmp", 86, 90},        {"wind/9472.bmp", 15, 43},
        {"navigator/4096.bmp", 345, 100}, {"navigator/8192.bmp", 256, 256},
        {"navigator/8195.bmp", 80, 80},
    };
    // The radio's files have their own checks.
    const auto of_wind_and_navigator = std::count_if(
        artgen::artwork_catalogue().begin(), artgen::artwork_catalogue().end(), [](const artgen::ArtFile& f) {
            const std::string path = f.path;
            return path.starts_with("wind/") || path.starts_with("navigator/");
        });
    // Ties the table to the catalogue: a wind or navigator file added to the generator fails here
    // until it gets a row. Only the numbers are compared; a wrong name shows up when the file is
    // loaded.
    ASSERT_EQ(std::ssize(sizes), of_wind_and_navigator);
    for (const Expected& e : sizes) {
        SCOPED_TRACE(e.file);
        const BmpFile f = load(e.file);
        EXPECT_EQ(f.width, e.width);
        EXPECT_EQ(f.height, e.height);
        EXPECT_EQ(f.bit_count, 8u);
        EXPECT_EQ(f.file_size, f.bytes.size());
        ASSERT_GE(f.palette.size(), 1u);
        ASSERT_LE(f.palette.size(), 256u);
        for (int y = 0; y < f.height; ++y) {
            // An index at or beyond the palette size would have no colour. ASSERT ends the test at
            // the first such pixel instead of reporting thousands.
            for (int x = 0; x < f.width; ++x) ASSERT_LT(f.index_at(x, y), f.palette.size());
        }
    }
}

TEST_F(GeneratedArt, KeyColoursAtTellingPoints) {
    struct Probe {
        const char* file;
        int x, y;
        std::uint32_t colour;  // 0xRRGGBB
        const char* what;
    };
    // Coordinates count from the top-left corner, so the far corner of the 345 by 100 frame is
    // (344, 99). The disc centre is 0x010101 and not 0x000000, because pure black stands for
    // transparent.
    const Probe probes[] = {
        {"navigator/4096.bmp", 172, 50, 0x080808, "screen centre"},
        {"navigator/4096.bmp", 0, 0, 0x8A8A8A, "frame corner"},
        {"navigator/4096.bmp", 344, 99, 0x8A8A8A, "opposite frame corner"},
        {"navigator/4096.bmp", 1, 50, 0x8A8A8A, "frame side"},
        {"navigator/8192.bmp", 128, 10, 0xAAAAAA, "needle near the top edge"},
        {"navigator/8192.bmp", 128, 128, 0xAAAAAA, "needle at the centre"},
        {"navigator/8192.bmp", 128, 220, 0x080808, "below the centre"},
        {"navigator/8192.bmp", 10, 10, 0x080808, "texture corner"},
        {"navigator/8195.bmp", 0, 0, 0x080808, "square corner"},
        {"navigator/8195.bmp", 79, 79, 0x080808, "opposite square corner"},
        {"navigator/8195.bmp", 40, 40, 0x010101, "disc centre"},
        {"navigator/8195.bmp", 40, 5, 0xACACAC, "top-centre mark"},
        {"wind/255.bmp", 0, 0, 0x2B2B2B, "panel corner"},
        {"wind/255.bmp", 150, 150, 0x000000, "dial centre"},
        {"wind/255.bmp", 150, 18, 0xFF8C00, "top tick"},
        {"wind/4096.bmp", 128, 128, 0x000000, "card centre (transparent)"},
        {"wind/4096.bmp", 0, 0, 0x000000, "card corner (transparent)"},
        {"wind/4096.bmp", 128, 5, 0xFFFFFF, "ring at north"},
        {"wind/4099.bmp", 0, 0, 0x000000, "corner (transparent)"},
        {"wind/4099.bmp", 135, 14, 0xFF8C00, "north index tick"},
        {"wind/5376.bmp", 0, 0, 0x000000, "top-left corner (transparent)"},
        {"wind/5376.bmp", 20, 178, 0x000000, "bottom-right corner (transparent)"},
        {"wind/5376.bmp", 7, 89, 0xE8E8E8, "shaft at the pivot"},
        {"wind/5376.bmp", 7, 160, 0xFF0000, "arrowhead near the bottom"},
        {"wind/8192.bmp", 0, 0, 0x000000, "corner (transparent)"},
        {"wind/8192.bmp", 43, 45, 0x000000, "inside the outline (transparent)"},
        {"wind/8192.bmp", 63, 27, 0xFF8C00, "right wing leading edge"},
        {"wind/9472.bmp", 7, 10, 0xFF8C00, "index body"},
        {"wind/9472.bmp", 0, 42, 0x000000, "beside the point (transparent)"},
    };
    for (const Probe& p : probes) {
        const BmpFile f = load(p.file);
        // Compared exactly, so these colours have to survive both the drawing and the palette
        // reduction. A probe therefore belongs on a flat area, not on a blended edge.
        EXPECT_EQ(artgen::hex_of(f.colour_at(p.x, p.y)), p.colour)
            << p.file << " (" << p.x << ", " << p.y << "): " << p.what;
    }
}

// The radio's bitmaps: ids, sizes, image counts and format as the gauge
// declares them, where their lit parts fall on the face plate and its
// clickable boxes, and the radio's resource script that lists them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "artwork.h"
#include "canvas.h"
#include "test_files.h"

namespace fs = std::filesystem;
using artgen::Rgb;
using artgen_test::BmpFile;
using artgen_test::read_bmp;

namespace {

// Checks the radio's artwork from one table of id runs. The table gives the files to open, their
// sizes, and the lines the resource script must contain. Pixels are judged by loose predicates
// instead of exact colours, and positions within a small bitmap are shifted to face-plate
// coordinates before they are compared with the clickable boxes. A bitmap added to or dropped from
// the radio therefore has to be changed in the table, the generator's catalogue and the script
// together.
struct RadioBitmap {
    int first_id;
    int images;  // an icon's images are consecutive ids
    int width, height;
    const char* what;
};

// A row covers first_id up to first_id + images - 1, so the captions run from 12288 to 12300. The
// rows add up to 31 bitmaps. Ids 17669 and 17670 are one icon, while 17672 is a separate one.
const RadioBitmap kRadioBitmaps[] = {
    {4096, 1, 476, 147, "face plate"},
    {13824, 1, 476, 147, "lit volume buttons"},
    {17669, 2, 17, 14, "pause light"},
    {13568, 1, 27, 13, "power light"},
    {12288, 13, 202, 43, "display captions"},
    {9472, 7, 197, 19, "preset digits"},
    {8192, 4, 30, 66, "mode buttons"},
    {16384, 1, 31, 9, "volume pointer"},
    {17672, 1, 8, 7, "power button symbol"},
};

// Yields the path relative to the artwork directory, in the same spelling that the catalogue and
// the resource script use, so the strings can be compared directly.
std::string radio_file(int id) { return "radio/" + std::to_string(id) + ".bmp"; }

BmpFile load(int id) { return read_bmp(artgen_test::generated_artwork() / radio_file(id)); }

// Looks of a pixel, loose enough to survive any change of shade.
using Look = std::function<bool(Rgb)>;
// Exact on purpose, unlike the shades below: a pixel of 0x010101 already counts as painted.
const Look kBlack = [](Rgb c) { return c == Rgb{0, 0, 0}; };
const Look kNotBlack = [](Rgb c) { return c != Rgb{0, 0, 0}; };
const Look kWhite = [](Rgb c) { return c == Rgb{255, 255, 255}; };
// Red stops at a green value of 90 and amber starts at 100, so no colour is both. For example,
// 0xFF8C00 has green 140 and passes only as amber.
const Look kRed = [](Rgb c) { return c.r >= 180 && c.g <= 90 && c.b <= 90; };
const Look kGreen = [](Rgb c) { return c.g >= 180 && c.r <= 150 && c.b <= 150; };
const Look kAmber = [](Rgb c) { return c.r >= 200 && c.g >= 100 && c.g <= 210 && c.b <= 110; };
// Leaves out pure black, so a dark but painted area is told apart from one left unpainted.
const Look kDark = [](Rgb c) { return c != Rgb{0, 0, 0} && c.r <= 70 && c.g <= 70 && c.b <= 70; };
const Look kLight = [](Rgb c) { return c.r >= 150 && c.g >= 150 && c.b >= 150; };

// A rough brightness from 0 to 255. The weights 3, 6 and 1 add up to 10, so a grey keeps its own
// value.
int luminance(Rgb c) { return (3 * c.r + 6 * c.g + c.b) / 10; }

// Left edge of each preset button's clickable box, and the right edge of
// the sixth.
constexpr int kPresetEdges[] = {145, 181, 215, 249, 281, 316, 352};

}  // namespace

TEST(RadioBitmaps, EachImageHasItsIdSizeAndEightBitFormat) {
    std::set<std::string> expected;
    for (const RadioBitmap& b : kRadioBitmaps) {
        for (int image = 0; image < b.images; ++image) {
            const int id = b.first_id + image;
            SCOPED_TRACE(std::string(b.what) + " image " + std::to_string(image) + ", id " + std::to_string(id));
            // Collected while the files are checked and compared with the catalogue at the end, so
            // that a bitmap on only one side fails in either direction.
            expected.insert(radio_file(id));
            const BmpFile f = load(id);
            EXPECT_EQ(f.width, b.width);
            EXPECT_EQ(f.height, b.height);
            EXPECT_EQ(f.planes, 1u);
            EXPECT_EQ(f.bit_count, 8u);
            EXPECT_EQ(f.compression, 0u);
            EXPECT_EQ(f.file_size, f.bytes.size());
            ASSERT_GE(f.palette.size(), 1u);
            ASSERT_LE(f.palette.size(), 256u);
            for (int y = 0; y < f.height; ++y) {
                for (int x = 0; x < f.width; ++x) ASSERT_LT(f.index_at(x, y), f.palette.size());
            }
        }
    }
    // And no radio bitmap beyond these.
    std::set<std::string> drawn;
    for (const artgen::ArtFile& file : artgen::artwork_catalogue()) {
        const std::string path = file.path;
        // The suffix test keeps the click sound, which shares the radio directory, out of the set.
        if (path.starts_with("radio/") && path.ends_with(".bmp")) drawn.insert(path);
    }
    EXPECT_EQ(drawn, expected);
}

TEST(RadioBitmaps, ImagesOfEachIconDiffer) {
    for (const RadioBitmap& b : kRadioBitmaps) {
        for (int i = 0; i < b.images; ++i) {
            // Starting at i + 1 takes each pair once and never pairs an image with itself. Single
            // images give no pairs, the 13 captions give 78.
            for (int j = i + 1; j < b.images; ++j) {
                const BmpFile a = load(b.first_id + i), c = load(b.first_id + j);
                std::vector<Rgb> pa, pc;
                for (int y = 0; y < b.height; ++y) {
                    for (int x = 0; x < b.width; ++x) {
                        // Colours are compared, not palette indices, since two files may number
                        // the same colours differently.
                        pa.push_back(a.colour_at(x, y));
                        pc.push_back(c.colour_at(x, y));
                    }
                }
                EXPECT_NE(pa, pc) << b.what << " images " << i << " and " << j;
            }
        }
    }
}

TEST(RadioBitmaps, TellingPixels) {
    struct Probe {
        int id, x, y;
        // A reference to one of the predicates at namespace scope, which outlive the table.
        const Look& look;
        const char* what;
    };
    // Some rows only mean something as a pair: (8, 12) must be black in 17669 and red in 17670,
    // while (3, 5) must be amber in both. That shows the lamp changes and the symbol does not.
    const Probe probes[] = {
        {4096, 240, 80, kDark, "unlit display glass"},
        {4096, 4, 140, kNotBlack, "the face is opaque to its corner"},
        {4096, 107, 84, kDark, "knob cap under the pointer's triangle at full volume"},
        {13824, 240, 80, kBlack, "volume overlay leaves the display to the face"},
        {13824, 300, 130, kBlack, "volume overlay leaves the presets to the face"},
        {13824, 25, 68, kAmber, "lit up arrow"},
        {13824, 25, 101, kAmber, "lit down arrow"},
        {13824, 10, 60, kNotBlack, "lit face of the up button"},
        {16384, 1, 4, kBlack, "pointer pivot"},
        {16384, 12, 4, kBlack, "pointer shaft"},
        {16384, 0, 0, kBlack, "pointer corner"},
        {16384, 28, 4, kWhite, "triangle at the right end"},
        {16384, 24, 2, kWhite, "triangle's upper base corner"},
        {16384, 24, 6, kWhite, "triangle's lower base corner"},
        {13568, 13, 6, kRed, "power light's red dot"},
        {13568, 0, 0, kBlack, "power light corner"},
        {13568, 26, 12, kBlack, "opposite power light corner"},
        {17672, 4, 2, kLight, "power symbol triangle"},
        {17672, 1, 6, kLight, "power symbol bar, left"},
        {17672, 6, 6, kLight, "power symbol bar, right"},
        {17672, 0, 0, kBlack, "beside the triangle's apex"},
        {17672, 7, 0, kBlack, "beside the triangle's apex, right"},
        {12288, 109, 23, kDark, "CD caption's window for the track number"},
        {17669, 8, 12, kBlack, "pause lamp unlit: the face's lamp"},
        {17670, 8, 12, kRed, "pause lamp lit"},
        {17669, 3, 5, kAmber, "backlit pause symbol"},
        {17670, 3, 5, kAmber, "backlit pause symbol, paused"},
    };
    for (const Probe& p : probes) {
        const Rgb c = load(p.id).colour_at(p.x, p.y);
        EXPECT_TRUE(p.look(c)) << p.id << " (" << p.x << ", " << p.y << "): " << p.what << ", got 0x"
                               << std::hex << artgen::hex_of(c);
    }
    // Every caption is lit amber, also in its margins.
    for (int image = 0; image < 13; ++image) {
        // The four points lie near the left, right, top and bottom edges of the 202 by 43 caption,
        // away from the lettering in the middle.
        const BmpFile f = load(12288 + image);
        for (const auto& [x, y] : {std::pair{3, 20}, std::pair{198, 20}, std::pair{100, 2}, std::pair{100, 41}}) {
            EXPECT_TRUE(kAmber(f.colour_at(x, y))) << "caption " << image << " at (" << x << ", " << y << ")";
        }
    }
}

// Image i of the preset digits marks digit i + 1, image 6 none; image k of
// the mode buttons lights button k (CD, FM, AM), image 3 none. Each mark
// lies inside the clickable box of its button.
TEST(RadioBitmaps, MarksSitInTheirButtonsBoxes) {
    // Added to a bitmap's own coordinates these give face-plate coordinates, the ones the
    // clickable boxes are stated in. If the gauge draws the icons elsewhere, these must follow.
    constexpr int kDigitsX = 150, kModeY = 49;  // where the gauge draws them
    for (int image = 0; image < 7; ++image) {
        const BmpFile f = load(9472 + image);
        std::vector<int> marked(6, 0);
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                if (!kRed(f.colour_at(x, y))) continue;
                const int face_x = kDigitsX + x;
                // Finds the first edge to the right of the pixel, so the box is the one before it
                // and a pixel on an edge belongs to the box on its right. Column 0 is face 150,
                // whose next edge is 181, giving box 0; column 31 is face 181, whose next edge is
                // 215, giving box 1.
                const auto* edge = std::upper_bound(std::begin(kPresetEdges), std::end(kPresetEdges), face_x);
                // The first edge as the result means the pixel lies left of 145, and the end means
                // 352 or beyond. Either would make the index below invalid, so the test has to
                // stop here.
                ASSERT_TRUE(edge != std::begin(kPresetEdges) && edge != std::end(kPresetEdges))
                    << "red outside the presets at " << face_x;
                ++marked[static_cast<std::size_t>(edge - std::begin(kPresetEdges) - 1)];
            }
        }
        // For image 6 no digit equals the image number, so all six counts must be zero. Image 3 of
        // the mode buttons is covered the same way further down.
        for (int digit = 0; digit < 6; ++digit) {
            if (digit == image) {
                EXPECT_GE(marked[static_cast<std::size_t>(digit)], 20) << "image " << image << " bar";
            } else {
                EXPECT_EQ(marked[static_cast<std::size_t>(digit)], 0) << "image " << image << " digit " << digit + 1;
            }
        }
    }
    for (int image = 0; image < 4; ++image) {
        const BmpFile f = load(8192 + image);
        std::vector<int> lit(3, 0);
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                if (!kGreen(f.colour_at(x, y))) continue;
                const int face_y = kModeY + y;
                // Three boxes of 23 rows start at 48 and so end before 117. The check also keeps
                // the index below within 0 to 2.
                ASSERT_TRUE(face_y >= 48 && face_y < 117) << "green outside the mode buttons at " << face_y;
                // Bitmap row 0 is face row 49 and falls in button 0; row 22 is face row 71, and
                // (71 - 48) / 23 = 1 makes it the first row of button 1.
                ++lit[static_cast<std::size_t>((face_y - 48) / 23)];
            }
        }
        for (int button = 0; button < 3; ++button) {
            if (button == image) {
                EXPECT_GE(lit[static_cast<std::size_t>(button)], 4) << "image " << image;
            } else {
                EXPECT_EQ(lit[static_cast<std::size_t>(button)], 0) << "image " << image << " button " << button;
            }
        }
    }
    // The lit volume buttons stay inside their boxes and the label below.
    const BmpFile volume = load(13824);
    for (int y = 0; y < volume.height; ++y) {
        for (int x = 0; x < volume.width; ++x) {
            // This overlay is as large as the face plate, so its coordinates need no shift. Black
            // pixels are the ones that leave the face as it is.
            if (volume.colour_at(x, y) == Rgb{0, 0, 0}) continue;
            ASSERT_TRUE(x < 51 && y >= 51) << "lit pixel outside the volume buttons at (" << x << ", " << y << ")";
        }
    }
}

// The buttons are drawn where they are clickable: between two neighbouring
// boxes the plate is darker than on the buttons themselves.
TEST(RadioBitmaps, FaceDrawsTheButtonsInTheirClickableBoxes) {
    const BmpFile face = load(4096);
    // Each entry pairs one point on a button with one on the seam beside it. Only their difference
    // counts, so the shades may change freely.
    struct Gap {
        int button_x, button_y;  // on a plain part of a button
        int gap_x, gap_y;        // on the boundary between two boxes
        const char* what;
    };
    std::vector<Gap> gaps = {
        {132, 140, 144, 140, "pause | preset 1"},
        {364, 140, 376, 140, "previous | next"},
        {388, 140, 400, 140, "next | plate"},
        {10, 70, 10, 84, "volume up | volume down"},
        {10, 110, 10, 119, "volume down | plate"},
        {470, 60, 470, 71, "CD | FM"},
        {470, 88, 470, 94, "FM | AM"},
        {470, 110, 470, 117, "AM | plate"},
        {30, 42, 30, 47, "CD door | plate"},
        {55, 30, 62, 30, "CD door | plate"},
        {450, 40, 450, 45, "power | plate"},
        {450, 40, 411, 40, "plate | power"},
    };
    // Adds two entries for each right-hand edge. The first has its centre at (145 + 181) / 2 = 163
    // and its seam at 181 and 180, so the dark line must cover the last column of one box and the
    // first of the next. The left edge of preset 1 is covered by the pause entry above.
    for (int i = 1; i < 7; ++i) {
        const int centre = (kPresetEdges[i - 1] + kPresetEdges[i]) / 2;
        gaps.push_back({centre, 142, kPresetEdges[i], 142, "preset | next button"});
        gaps.push_back({centre, 142, kPresetEdges[i] - 1, 142, "preset | next button"});
    }
    for (const Gap& g : gaps) {
        const int on_button = luminance(face.colour_at(g.button_x, g.button_y));
        const int between = luminance(face.colour_at(g.gap_x, g.gap_y));
        // The button must be brighter by at least 16 steps, enough for the seam to be visible and
        // not just a rounding difference.
        EXPECT_GT(on_button, between + 15) << g.what << ": button (" << g.button_x << ", " << g.button_y
                                           << ") against (" << g.gap_x << ", " << g.gap_y << ")";
    }
}

TEST(RadioResourceScript, ListsEachBitmapOnceAndTheClickSound) {
    // Reads the script from the source tree, while the bitmaps in the other tests come from the
    // generator's output.
    const std::vector<artgen_test::ScriptLine> lines =
        artgen_test::read_resource_script(fs::path(ARTGEN_PROJECT_ROOT) / "radio" / "radio.rc");
    std::vector<std::string> expected;
    for (const RadioBitmap& b : kRadioBitmaps) {
        for (int image = 0; image < b.images; ++image) {
            const std::string id = std::to_string(b.first_id + image);
            // Builds a line such as "17669 BITMAP radio/17669.bmp", in the form the parsed script
            // lines are joined to below.
            expected.push_back(id + " BITMAP " + radio_file(b.first_id + image));
        }
    }
    expected.push_back("CLICK_RCD RCDATA radio/click.wav");
    std::vector<std::string> listed;
    for (const artgen_test::ScriptLine& line : lines) listed.push_back(line.id + " " + line.type + " " + line.file);
    // Sorting makes the order in the script irrelevant. Vectors are used instead of sets so that a
    // bitmap listed twice still fails.
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
}

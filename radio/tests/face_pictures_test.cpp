// Pictures of the radio's face as the host draws it: off, on in each mode,
// and playing a CD track, each written by the `picture` command into the
// build's pictures folder for a person to look at, and probed pixel by pixel
// for what is lit. The probes compare the states with one another, so they
// hold for any artwork that lights what the radio says it lights.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "host/gauge_state.h"
#include "host/render/gauge_renderer.h"
#include "host/script/script_runner.h"

namespace {

namespace fs = std::filesystem;
using host::render::GaugeRenderer;
using host::render::Image;

struct Box {
    int x, y, width, height;
};

// Element boxes on the face, as the radio declares them.
constexpr Box power_light_box = {378, 59, 27, 13};
constexpr Box caption_box = {136, 58, 202, 43};
constexpr Box digits_box = {150, 111, 197, 19};
constexpr Box mode_buttons_box = {417, 49, 30, 66};
constexpr Box track_box = {225, 65, 40, 32};
constexpr int pivot_x = 83, pivot_y = 84;

struct Rgb {
    int r, g, b;
};

Rgb rgb(const Image& image, int x, int y) {
    const std::uint32_t pixel = image.rgb(x, y);
    return {static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF), static_cast<int>(pixel & 0xFF)};
}

int count(const Image& image, const Box& box, const std::function<bool(Rgb)>& test) {
    int n = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) n += test(rgb(image, x, y));
    return n;
}

double mean_brightness(const Image& image, const Box& box) {
    double sum = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) {
            const Rgb c = rgb(image, x, y);
            sum += c.r + c.g + c.b;
        }
    return sum / (3.0 * box.width * box.height);
}

bool red(Rgb c) { return c.r > 170 && c.g < 90 && c.b < 90; }
bool near_white(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
// The track display's text colour, 0xFFF7F7 as 0x00BBGGRR.
bool track_text(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 220; }

int differing(const Image& a, const Image& b, const Box& box) {
    int n = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) n += a.rgb(x, y) != b.rgb(x, y);
    return n;
}

// One state of the face: the script that brings the radio there (the radio
// with the tests' state messages), its picture, and its element states.
struct Face {
    Image image;
    host::GaugeState state;
};

class FacePictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fs::create_directories(RADIO_PICTURE_DIR);
        // 1000 power, 1001 mode, 1002 preset, 1010 play a track.
        const std::map<std::string, std::string> scripts = {
            {"off", "cd-drive empty\nupdate\n"},
            {"cd", "cd-drive empty\nsend 1000 1\nupdate 2\n"},
            {"fm", "cd-drive empty\nsend 1000 1\nsend 1002 2\nsend 1001 1\nupdate 2\n"},
            {"am", "cd-drive empty\nsend 1000 1\nsend 1002 4\nsend 1001 2\nupdate 2\n"},
            {"playing", "cd-disc 60 60 60 60 60 60 60 60 60\nstart\nsend 1000 1\nsend 1010 7\nupdate 3\n"},
        };
        faces_ = new std::map<std::string, Face>;
        for (const auto& [name, steps] : scripts) {
            const std::string picture = (fs::path(RADIO_PICTURE_DIR) / ("radio-" + name + ".png")).string();
            std::ostringstream out, errors;
            host::script::ScriptOptions options;
            options.module_path = {TEST_GAUGE_DIR};
            options.keep_gauge = true;
            host::script::ScriptRunner runner(out, errors, options);
            // The module named on a drive the machine lacks: no settings
            // file is read or written, so every face starts from the state
            // at load.
            const std::string script = "load radio_probe\nmodule-file-name \"X:\\radio_probe.gau\"\n" + steps +
                                       "picture " + picture + " 2\n";
            const auto outcome = runner.run(script, name + ".phs");
            ASSERT_FALSE(outcome.error) << name << ": " << errors.str();
            ASSERT_TRUE(fs::exists(picture)) << picture;
            GaugeRenderer renderer(*runner.panel());
            (*faces_)[name] = {renderer.render(), runner.panel()->state()};
        }
    }
    static void TearDownTestSuite() {
        delete faces_;
        faces_ = nullptr;
    }
    static const Face& face(const std::string& name) { return faces_->at(name); }
    static std::map<std::string, Face>* faces_;
};

std::map<std::string, Face>* FacePictures::faces_ = nullptr;

TEST_F(FacePictures, TheWholeFaceIsDrawn) {
    for (const char* name : {"off", "cd", "fm", "am", "playing"}) {
        EXPECT_EQ(face(name).image.width(), 476) << name;
        EXPECT_EQ(face(name).image.height(), 147) << name;
    }
}

TEST_F(FacePictures, ThePowerLightIsRedOnlyWhileOn) {
    EXPECT_EQ(count(face("off").image, power_light_box, red), 0);
    for (const char* name : {"cd", "fm", "am", "playing"}) EXPECT_GT(count(face(name).image, power_light_box, red), 4) << name;
}

TEST_F(FacePictures, TheDisplayIsLitOnlyWhileOnAndShowsTheModesCaption) {
    const double off = mean_brightness(face("off").image, caption_box);
    for (const char* name : {"cd", "fm", "am"}) EXPECT_GT(mean_brightness(face(name).image, caption_box), off + 40) << name;
    EXPECT_GT(differing(face("cd").image, face("fm").image, caption_box), 200);
    EXPECT_GT(differing(face("fm").image, face("am").image, caption_box), 200);
    EXPECT_GT(differing(face("cd").image, face("am").image, caption_box), 200);
}

// Each mode lights its own button, top to bottom CD, FM, AM, a third of the
// row of mode buttons each: its green lamp is lit (the labels of all three
// glow while the radio is on).
TEST_F(FacePictures, TheModeButtonOfTheModeIsLit) {
    const auto lit = [](Rgb c) { return c.g > 150 && c.g > c.r + 60 && c.g > c.b + 60; };
    const auto button = [](int index) {
        return Box{mode_buttons_box.x, mode_buttons_box.y + 22 * index, mode_buttons_box.width, 22};
    };
    for (int index = 0; index < 3; ++index) EXPECT_EQ(count(face("off").image, button(index), lit), 0) << index;
    const char* modes[] = {"cd", "fm", "am"};
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(modes[mode]);
        for (int index = 0; index < 3; ++index) {
            const int pixels = count(face(modes[mode]).image, button(index), lit);
            if (index == mode)
                EXPECT_GT(pixels, 3) << "button " << index;
            else
                EXPECT_EQ(pixels, 0) << "button " << index;
        }
    }
}

// The red bar marks the selected preset's digit: preset 1 in the CD mode,
// 3 and 5 in the FM and AM pictures; none while off.
TEST_F(FacePictures, TheSelectedPresetDigitIsMarked) {
    const auto reddest_sixth = [](const Image& image) {
        int best = -1, most = 0;
        for (int sixth = 0; sixth < 6; ++sixth) {
            const int left = digits_box.x + digits_box.width * sixth / 6;
            const int right = digits_box.x + digits_box.width * (sixth + 1) / 6;
            const int reds = count(image, {left, digits_box.y, right - left, digits_box.height}, red);
            if (reds > most) most = reds, best = sixth;
        }
        return best;
    };
    EXPECT_EQ(reddest_sixth(face("off").image), -1);
    EXPECT_EQ(reddest_sixth(face("cd").image), 0);
    EXPECT_EQ(reddest_sixth(face("fm").image), 2);
    EXPECT_EQ(reddest_sixth(face("am").image), 4);
}

TEST_F(FacePictures, TheTrackNumberShowsOnlyWhilePlaying) {
    const host::ElementState& track = face("playing").state.elements[8];
    ASSERT_TRUE(track.text.has_value());
    EXPECT_EQ(*track.text, "07");
    EXPECT_FALSE(track.hidden);
    EXPECT_GT(count(face("playing").image, track_box, track_text), 10);
    for (const char* name : {"off", "cd", "fm", "am"}) {
        EXPECT_TRUE(face(name).state.elements[8].hidden) << name;
        EXPECT_EQ(count(face(name).image, track_box, track_text), 0) << name;
    }
}

// The pointer's white tip lies where the needle's angle points from the
// knob's centre: at the CD level while off and in the CD mode, at the FM
// and AM level in those modes.
TEST_F(FacePictures, ThePointerPointsAtTheLevel) {
    for (const char* name : {"off", "cd", "fm", "am", "playing"}) {
        SCOPED_TRACE(name);
        const Face& f = face(name);
        const host::ElementState& pointer = f.state.elements[f.state.elements[7].hidden ? 9 : 7];
        ASSERT_FALSE(pointer.hidden);
        ASSERT_TRUE(pointer.needle_angle.has_value());
        double sum_x = 0, sum_y = 0;
        int n = 0;
        for (int y = pivot_y - 32; y <= pivot_y + 32; ++y)
            for (int x = pivot_x - 32; x <= pivot_x + 32; ++x) {
                const double radius = std::hypot(x - pivot_x, y - pivot_y);
                if (radius < 18 || radius > 31 || !near_white(rgb(f.image, x, y))) continue;
                sum_x += x - pivot_x;
                sum_y += y - pivot_y;
                ++n;
            }
        ASSERT_GT(n, 2);
        const double drawn = std::atan2(sum_y, sum_x) * 180.0 / M_PI;
        const double difference = std::remainder(drawn - *pointer.needle_angle, 360.0);
        EXPECT_LT(std::fabs(difference), 12.0) << "drawn at " << drawn << ", angle " << *pointer.needle_angle;
    }
    // The CD level (-8000) and the FM level (-2000) point differently.
    EXPECT_GT(std::fabs(std::remainder(*face("off").state.elements[7].needle_angle -
                                           *face("fm").state.elements[9].needle_angle,
                                       360.0)),
              60.0);
}

}  // namespace

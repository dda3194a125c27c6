// Whole-gauge pictures against the committed goldens in golden/: each
// golden NAME.png is the picture of the gauge after the script NAME.phs
// (golden/README says how to make them again).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/render/gauge_renderer.h"
#include "host/render/png_output.h"
#include "host/script/script_runner.h"

namespace host::render {
namespace {

struct Difference {
    double mean = 0;          // mean difference of a channel, 0 to 255
    double far_fraction = 0;  // share of pixels with a channel more than 48 off
};

// Walks the golden's pixels and reads the actual picture at the same places, so the caller must
// have checked that both sizes agree. The golden needs at least one pixel, since the sums are
// divided by its pixel count.
Difference compare(const Image& actual, const Image& golden) {
    Difference difference;
    std::uint64_t total = 0, far = 0;
    for (int y = 0; y < golden.height(); ++y) {
        for (int x = 0; x < golden.width(); ++x) {
            const std::uint32_t a = actual.argb(x, y), g = golden.argb(x, y);
            // A pixel counts once in far, however many of its channels are off. Channels off by
            // 10, 0, 60 and 0 add 70 to total and one to far.
            int worst = 0;
            for (int shift : {0, 8, 16, 24}) {
                // Both bytes become int before the subtraction, because an unsigned difference
                // would wrap round instead of going negative.
                const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((g >> shift) & 0xFF));
                total += static_cast<std::uint64_t>(d);
                worst = std::max(worst, d);
            }
            far += worst > 48;
        }
    }
    const double pixels = static_cast<double>(golden.width()) * golden.height();
    difference.mean = static_cast<double>(total) / (4 * pixels);
    difference.far_fraction = static_cast<double>(far) / pixels;
    return difference;
}

class Golden : public ::testing::TestWithParam<const char*> {};

TEST_P(Golden, PictureMatchesWithinTolerance) {
    const std::string name = GetParam();
    const std::string folder = GOLDEN_DIR;
    std::ifstream file(folder + "/" + name + ".phs");
    ASSERT_TRUE(file) << "no script " << name << ".phs";
    std::ostringstream script, out, errors;
    script << file.rdbuf();
    ScriptOptions options;
    options.module_path = {GAUGE_MODULE_DIR};
    // The picture is drawn from runner.panel() after the script has ended, so the gauge has to
    // outlive the run.
    options.keep_gauge = true;
    ScriptRunner runner(out, errors, options);
    const ScriptOutcome outcome = runner.run(script.str(), name + ".phs");
    ASSERT_FALSE(outcome.error) << errors.str();
    ASSERT_NE(runner.panel(), nullptr);

    GaugeRenderer renderer(*runner.panel());
    const Image actual = renderer.render();
    const Image golden = read_png(folder + "/" + name + ".png");
    // These must stop the test before compare(), which relies on equal sizes.
    ASSERT_EQ(actual.width(), golden.width());
    ASSERT_EQ(actual.height(), golden.height());
    const Difference difference = compare(actual, golden);
    EXPECT_LE(difference.mean, 0.75) << name;
    // For a picture of 302 x 302, which is 91204 pixels, this lets at most 273 pixels be far off.
    EXPECT_LE(difference.far_fraction, 0.003) << name;
}

INSTANTIATE_TEST_SUITE_P(Gauges, Golden,
                         ::testing::Values("wind-north", "wind-east", "wind-calm", "wayfix-start", "wayfix-east"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so wind-north is listed as wind_north.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(GoldenComparison, TellsAMovedNeedleFromNoise) {
    // The tolerance lets antialiasing drift pass but not a wrong picture:
    // wind-north's golden against wind-east's.
    const std::string folder = GOLDEN_DIR;
    const Image north = read_png(folder + "/wind-north.png");
    const Image east = read_png(folder + "/wind-east.png");
    const Difference same = compare(north, north);
    EXPECT_EQ(same.mean, 0.0);
    const Difference other = compare(north, east);
    // The limit is the one PictureMatchesWithinTolerance uses; change the two together, or this
    // test no longer shows that the limit tells pictures apart.
    EXPECT_GT(other.far_fraction, 0.003);
}

}  // namespace
}  // namespace host::render

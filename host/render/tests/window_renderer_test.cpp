// A panel window drawn as one picture: the plain background where no gauge
// lies, each gauge's own picture at its place, and a gauge drawn at twice
// its size scaled to it; panel-host --panel --window-picture writes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/panel_config.h"
#include "host/panel_window.h"
#include "host/render/gauge_renderer.h"
#include "host/render/png_output.h"
#include "host/render/window_renderer.h"

namespace host::render {
namespace {

namespace fs = std::filesystem;

int channel_distance(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

TEST(WindowRenderer, ComposesTheGaugesOnTheBackgroundAtTheirPlacesAndSizes) {
    const PanelConfig config = read_panel_config(
        "[Window00]\n"
        "background_color=0,128,0\n"
        "size_mm=1100,400\n"
        "gauge00=ZOLV_WIND_GAUGE!ZOLV_WIND_GAUGE, 0, 0\n"
        "gauge01=wayfix!wayfix, 400, 100, 690, 200\n",
        "panel.cfg");
    PanelWindow window(config.windows.at(0), {GAUGE_MODULE_DIR}, ".");
    WindowRenderer renderer(window);
    const Image picture = renderer.render();
    ASSERT_EQ(picture.width(), 1100);
    ASSERT_EQ(picture.height(), 400);
    // The plain background where no gauge lies.
    for (const auto& [x, y] : {std::pair{350, 10}, std::pair{1099, 399}, std::pair{0, 399}, std::pair{399, 99}})
        EXPECT_EQ(picture.argb(x, y), 0xFF008000u) << x << ", " << y;

    // The wind indicator at its own size: its own picture, pixel for pixel.
    GaugeRenderer wind(*window.gauges()[0].panel);
    const Image wind_picture = wind.render();
    for (int y = 0; y < wind_picture.height(); y += 7)
        for (int x = 0; x < wind_picture.width(); x += 7)
            ASSERT_EQ(picture.rgb(x, y), wind_picture.rgb(x, y)) << x << ", " << y;

    // The navigator at twice its size: where its own picture is even over a
    // pixel's neighbours, the window has that colour at the middle of the
    // pixel's 2 by 2 block.
    GaugeRenderer navigator(*window.gauges()[1].panel);
    const Image navigator_picture = navigator.render();
    int compared = 0;
    for (int y = 1; y + 1 < navigator_picture.height(); ++y)
        for (int x = 1; x + 1 < navigator_picture.width(); ++x) {
            const std::uint32_t colour = navigator_picture.rgb(x, y);
            bool even = true;
            for (int dy = -1; dy <= 1 && even; ++dy)
                for (int dx = -1; dx <= 1 && even; ++dx) even = navigator_picture.rgb(x + dx, y + dy) == colour;
            if (!even) continue;
            ++compared;
            ASSERT_LE(channel_distance(picture.rgb(400 + 2 * x + 1, 100 + 2 * y + 1), colour), 2) << x << ", " << y;
        }
    EXPECT_GT(compared, 1000);
    // And what the navigator drew in ink is there too, not only its screen.
    int lit = 0;
    for (int y = 100; y < 300; ++y)
        for (int x = 400; x < 1090; ++x) lit += channel_distance(picture.rgb(x, y), 0) > 128;
    EXPECT_GT(lit, 500);
}

TEST(WindowRenderer, PanelHostWritesTheWindowPicture) {
    const fs::path folder = fs::temp_directory_path() / ("window-picture-test-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    {
        std::ofstream cfg(folder / "panel.cfg");
        cfg << "[Window00]\ngauge00=wayfix!wayfix, 10, 20\n[Window01]\ngauge00=ZOLV_WIND_GAUGE!ZOLV_WIND_GAUGE, 0, 0, 151\n";
    }
    const std::string command = std::string(PANEL_HOST) + " --panel " + (folder / "panel.cfg").string() + " -m " +
                                GAUGE_MODULE_DIR + " --window-picture " + (folder / "window.png").string() +
                                " >" + (folder / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Image first = read_png((folder / "window-Window00.png").string());
    const Image second = read_png((folder / "window-Window01.png").string());
    EXPECT_EQ(first.width(), 355);
    EXPECT_EQ(first.height(), 120);
    EXPECT_EQ(first.argb(5, 5), 0xFF000000u);
    EXPECT_EQ(second.width(), 151);
    EXPECT_EQ(second.height(), 151);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace host::render

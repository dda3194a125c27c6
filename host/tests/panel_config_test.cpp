// The panel configuration reader and the panel window: a good file, a
// missing background, malformed lines (named by their line), a module that
// is not there or holds another gauge, and clicks routed to the gauge under
// the point, scaled.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/panel_config.h"
#include "host/panel_window.h"

namespace host {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> module_path = {GAUGE_MODULE_DIR, TEST_GAUGE_DIR};

TEST(PanelConfig, ReadsWindowsAndGaugeLinesAndNotesWhatItPassesOver) {
    const PanelConfig config = read_panel_config(
        "// a panel\n"
        "[Window Titles]\n"
        "Window00=Main\n"
        "\n"
        "[Window00]\r\n"
        "file=panel_background.bmp\r\n"
        "Background_color=10,20,30\n"
        "size_mm=640,480\n"
        "position=7\n"
        "visible=1\n"
        "ident=MAIN_PANEL\n"
        "gauge00=ZOLV_WIND_GAUGE!ZOLV_WIND_GAUGE, 10, 20 // the wind\n"
        "gauge01=wayfix!wayfix, 0, 300, 690\n"
        "GAUGE02 = radio!tunebox , -5 , 40 , 476 , 147\n"
        "[Window01]\n"
        "gauge00=wayfix!wayfix,1,2\n",
        "panel.cfg");
    ASSERT_EQ(config.windows.size(), 2u);
    const PanelWindowConfig& main = config.windows[0];
    EXPECT_EQ(main.section, "Window00");
    EXPECT_EQ(main.line, 5u);
    EXPECT_EQ(main.ident, "MAIN_PANEL");
    EXPECT_EQ(main.background_file, "panel_background.bmp");
    EXPECT_EQ(main.background_file_line, 6u);
    ASSERT_TRUE(main.background_color);
    EXPECT_EQ(*main.background_color, (std::array<int, 3>{10, 20, 30}));
    ASSERT_TRUE(main.size_mm);
    EXPECT_EQ(*main.size_mm, (std::array<int, 2>{640, 480}));
    ASSERT_EQ(main.gauges.size(), 3u);
    EXPECT_EQ(main.gauges[0].line, 12u);
    EXPECT_EQ(main.gauges[0].module, "ZOLV_WIND_GAUGE");
    EXPECT_EQ(main.gauges[0].gauge, "ZOLV_WIND_GAUGE");
    EXPECT_EQ(main.gauges[0].x, 10);
    EXPECT_EQ(main.gauges[0].y, 20);
    EXPECT_FALSE(main.gauges[0].width);
    EXPECT_EQ(main.gauges[1].width, 690);
    EXPECT_FALSE(main.gauges[1].height);
    EXPECT_EQ(main.gauges[2].key, "gauge02");
    EXPECT_EQ(main.gauges[2].module, "radio");
    EXPECT_EQ(main.gauges[2].gauge, "tunebox");
    EXPECT_EQ(main.gauges[2].x, -5);
    EXPECT_EQ(main.gauges[2].height, 147);
    EXPECT_EQ(config.windows[1].gauges.at(0).y, 2);
    EXPECT_EQ(config.notes, (std::vector<std::string>{"panel.cfg:2: section [Window Titles] is not used by this host",
                                                      "panel.cfg:9: position= is not used by this host",
                                                      "panel.cfg:10: visible= is not used by this host"}));
}

TEST(PanelConfig, RefusesAMalformedLineNamingItsLine) {
    struct Case {
        const char* line;
        const char* error;
    };
    for (const Case& c : std::vector<Case>{
             {"gauge00=wayfix, 1, 2", "panel.cfg:3: gauge00: \"wayfix\" is not module!gauge"},
             {"gauge00=!wayfix, 1, 2", "panel.cfg:3: gauge00: \"!wayfix\" is not module!gauge"},
             {"gauge00=wayfix!, 1, 2", "panel.cfg:3: gauge00: \"wayfix!\" is not module!gauge"},
             {"gauge00=wayfix!wayfix, 1", "panel.cfg:3: expected gauge00=module!gauge, x, y[, w[, h]]"},
             {"gauge00=wayfix!wayfix, 1, 2, 3, 4, 5", "panel.cfg:3: expected gauge00=module!gauge, x, y[, w[, h]]"},
             {"gauge00=wayfix!wayfix, 1, two", "panel.cfg:3: gauge00: the y \"two\" is not a whole number"},
             {"gauge00=wayfix!wayfix, 1.5, 2", "panel.cfg:3: gauge00: the x \"1.5\" is not a whole number"},
             {"gauge00=wayfix!wayfix, 1, 2, 0", "panel.cfg:3: gauge00: the width \"0\" is not a whole number from 1"},
             {"gauge00=wayfix!wayfix, 1, 2, 10, -3", "panel.cfg:3: gauge00: the height \"-3\" is not a whole number"},
             {"background_color=1,2", "panel.cfg:3: background_color= takes 3 numbers"},
             {"background_color=1,2,256", "panel.cfg:3: background_color=: \"256\" is not a whole number from 0 to 255"},
             {"size_mm=wide,100", "panel.cfg:3: size_mm=: \"wide\" is not a whole number"},
             {"gauge00 wayfix!wayfix, 1, 2", "panel.cfg:3: expected KEY=VALUE"},
             {"[Window01", "panel.cfg:3: a section line must end with ']'"},
         }) {
        SCOPED_TRACE(c.line);
        const std::string text = std::string("[Window00]\nsize_mm=10,10\n") + c.line + "\ngauge01=wayfix!wayfix, 0, 0\n";
        try {
            read_panel_config(text, "panel.cfg");
            ADD_FAILURE() << "the line was taken";
        } catch (const HostError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u) << error.what();
        }
    }
}

// A folder of its own with a panel configuration file written into it.
class PanelFolder {
public:
    PanelFolder() : folder_(fs::temp_directory_path() / ("panel-config-test-" + std::to_string(::getpid()))) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~PanelFolder() {
        std::error_code error;
        fs::remove_all(folder_, error);
    }
    PanelConfig config(const std::string& text) const { return read_panel_config(text, "panel.cfg"); }
    std::string path() const { return folder_.string(); }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }

private:
    fs::path folder_;
};

TEST(PanelWindow, PlacesEachGaugeAtItsPositionAndSize) {
    const PanelFolder folder;
    const PanelConfig config = folder.config(
        "[Window00]\n"
        "background_color=0,0,255\n"
        "gauge00=ZOLV_WIND_GAUGE!ZOLV_WIND_GAUGE, 0, 0\n"
        "gauge01=wayfix!wayfix, 302, 0, 345, 100\n"
        "gauge02=wayfix!wayfix, 302, 100, 690\n"
        "gauge03=ZOLV_WIND_GAUGE!ZOLV_WIND_GAUGE, 0, 310, 151, 302\n");
    const PanelWindow window(config.windows.at(0), module_path, folder.path());
    ASSERT_EQ(window.gauges().size(), 4u);
    struct Expected {
        int x, y, width, height, own_width, own_height;
    };
    const Expected expected[] = {{0, 0, 302, 302, 302, 302},
                                 {302, 0, 345, 100, 345, 100},
                                 {302, 100, 690, 200, 345, 100},  // a width alone keeps the proportions
                                 {0, 310, 151, 302, 302, 302}};
    for (std::size_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const PlacedGauge& gauge = window.gauges()[n];
        EXPECT_EQ(gauge.x, expected[n].x);
        EXPECT_EQ(gauge.y, expected[n].y);
        EXPECT_EQ(gauge.width, expected[n].width);
        EXPECT_EQ(gauge.height, expected[n].height);
        EXPECT_EQ(gauge.own.width, expected[n].own_width);
        EXPECT_EQ(gauge.own.height, expected[n].own_height);
        EXPECT_TRUE(gauge.panel->started());
    }
    // No background bitmap nor size_mm: what the gauges cover.
    EXPECT_EQ(window.width(), 992);
    EXPECT_EQ(window.height(), 612);
    EXPECT_EQ(window.background_color(), 0x0000FFu);
    EXPECT_FALSE(window.background());
    EXPECT_TRUE(window.notes().empty());
}

TEST(PanelWindow, AMissingOrBrokenBackgroundLeavesAPlainOneWithANote) {
    const PanelFolder folder;
    folder.write("not_a_bitmap.bmp", "plain text, no bitmap");
    struct Case {
        const char* file;
        const char* note;
    };
    for (const Case& c : std::vector<Case>{
             {"no_such_background.bmp", "[Window00] line 2: the background no_such_background.bmp cannot be used (it is not there): a plain background"},
             {"not_a_bitmap.bmp", "[Window00] line 2: the background not_a_bitmap.bmp cannot be used (it is not a BMP file): a plain background"}}) {
        SCOPED_TRACE(c.file);
        const PanelConfig config = folder.config(std::string("[Window00]\nfile=") + c.file +
                                                 "\nsize_mm=400,300\ngauge00=wayfix!wayfix, 5, 6\n");
        const PanelWindow window(config.windows.at(0), module_path, folder.path());
        EXPECT_FALSE(window.background());
        EXPECT_EQ(window.notes(), std::vector<std::string>{c.note});
        EXPECT_EQ(window.width(), 400);
        EXPECT_EQ(window.height(), 300);
        ASSERT_EQ(window.gauges().size(), 1u);
        EXPECT_EQ(window.gauges()[0].x, 5);
    }
}

TEST(PanelWindow, ABackgroundBitmapGivesTheWindowItsSize) {
    const PanelFolder folder;
    // A 3 by 2 bitmap of 24 bits: a file header, an info header, two rows
    // of 9 bytes padded to 12.
    std::string bmp = "BM";
    auto word = [&bmp](std::uint32_t value, int bytes) {
        for (int n = 0; n < bytes; ++n) bmp.push_back(static_cast<char>(value >> (8 * n)));
    };
    word(14 + 40 + 24, 4); word(0, 4); word(14 + 40, 4);
    word(40, 4); word(3, 4); word(2, 4); word(1, 2); word(24, 2); word(0, 4); word(24, 4);
    word(0, 4); word(0, 4); word(0, 4); word(0, 4);
    bmp.append(24, '\x40');
    folder.write("background.bmp", bmp);
    const PanelConfig config = folder.config("[Window00]\nfile=background.bmp\nsize_mm=400,300\n");
    const PanelWindow window(config.windows.at(0), module_path, folder.path());
    ASSERT_TRUE(window.background());
    EXPECT_EQ(window.width(), 3);
    EXPECT_EQ(window.height(), 2);
    EXPECT_EQ(window.background()->at(2, 1), 0x404040u);
    EXPECT_TRUE(window.notes().empty());
}

TEST(PanelWindow, RefusesAGaugeLineWhoseGaugeIsNotThereNamingItsLine) {
    const PanelFolder folder;
    struct Case {
        const char* line;
        const char* error;
    };
    for (const Case& c : std::vector<Case>{
             {"gauge01=no_such_gauge!no_such_gauge, 0, 0", "[Window00] line 3: gauge01: no module no_such_gauge"},
             {"gauge01=wayfix!navigator, 0, 0",
              "[Window00] line 3: gauge01: the module wayfix holds the gauge \"wayfix\", not \"navigator\""},
             {"gauge01=not_a_gauge!not_a_gauge, 0, 0", "[Window00] line 3: gauge01: load: "}}) {
        SCOPED_TRACE(c.line);
        const PanelConfig config = folder.config(std::string("[Window00]\ngauge00=wayfix!wayfix, 0, 0\n") + c.line + "\n");
        try {
            PanelWindow window(config.windows.at(0), module_path, folder.path());
            ADD_FAILURE() << "the window loaded";
        } catch (const HostError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u) << error.what();
        }
    }
}

TEST(PanelWindow, AClickGoesToTheGaugeOnTopAtThatPointInItsOwnCoordinates) {
    const PanelFolder folder;
    // The second navigator, drawn at twice its size, lies over part of the first.
    const PanelConfig config = folder.config(
        "[Window00]\n"
        "gauge00=wayfix!wayfix, 0, 0\n"
        "gauge01=wayfix!wayfix, 100, 50, 690, 200\n");
    PanelWindow window(config.windows.at(0), module_path, folder.path());
    struct Case {
        int x, y;
        int gauge;  // -1: none
        int gauge_x, gauge_y;
    };
    for (const Case& c : std::vector<Case>{{10, 10, 0, 10, 10},
                                           {99, 49, 0, 99, 49},
                                           {100, 50, 1, 0, 0},
                                           {150, 60, 1, 25, 5},
                                           {789, 249, 1, 344, 99},
                                           {790, 100, -1, 0, 0},
                                           {50, 120, -1, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        const WindowClick click = window.click(c.x, c.y, 0x20000000);
        if (c.gauge < 0) {
            EXPECT_EQ(click.gauge, nullptr);
            continue;
        }
        ASSERT_EQ(click.gauge, &window.gauges()[static_cast<std::size_t>(c.gauge)]);
        EXPECT_EQ(click.gauge_x, c.gauge_x);
        EXPECT_EQ(click.gauge_y, c.gauge_y);
    }
}

}  // namespace
}  // namespace host

// Pictures from scripts: the picture command, and panel-host --pictures with
// its numbered files and contact sheet.
#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/gauge_state.h"
#include "host/host_error.h"
#include "host/render/contact_sheet.h"
#include "host/render/gauge_renderer.h"
#include "host/render/png_output.h"
#include "host/script/script_runner.h"

namespace host::render {
namespace {

namespace fs = std::filesystem;

// A fresh, empty folder for one test, removed after it.
struct TestFolder {
    // Must be made inside a running test, because GoogleTest has no current test info outside one.
    TestFolder() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test and process id together keep test programs that run side by side out of each
        // other's folders.
        path = fs::temp_directory_path() / ("render_tests-" + std::string(test->test_suite_name()) + "-" +
                                            test->name() + "-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left, so that checks for
        // missing files start from an empty folder.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TestFolder() {
        // With an error code remove_all reports a failure instead of throwing, and an exception
        // leaving a destructor would end the program.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path operator/(const std::string& name) const { return path / name; }
    fs::path path;
};

// A script run in this process; its panel stays for the test to look at.
struct ScriptRun {
    ScriptOutcome outcome;
    std::string out, errors;
    // The runner keeps references to both streams, so they live on the heap, where moving a
    // ScriptRun doesn't change their addresses. They are declared before the runner and so are
    // destroyed after it.
    std::unique_ptr<std::ostringstream> out_stream = std::make_unique<std::ostringstream>();
    std::unique_ptr<std::ostringstream> error_stream = std::make_unique<std::ostringstream>();
    std::unique_ptr<ScriptRunner> runner;
};

// Sets the module path and keep_gauge whatever the caller passed; other options, such as
// on_brief_line, go through as given. The texts in out and errors are copies taken when the run
// ends.
ScriptRun run_script(const std::string& text, ScriptOptions options = {}) {
    ScriptRun run;
    options.module_path = {GAUGE_MODULE_DIR};
    options.keep_gauge = true;
    run.runner = std::make_unique<ScriptRunner>(*run.out_stream, *run.error_stream, options);
    run.outcome = run.runner->run(text, "test.phs");
    run.out = run.out_stream->str();
    run.errors = run.error_stream->str();
    return run;
}

// Compares all of expected with the part of actual that starts at (x0, y0), so actual must reach
// at least that far. A mismatch leaves only this function, and the calling test goes on.
void expect_same_pixels(const Image& actual, const Image& expected, int x0 = 0, int y0 = 0) {
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            ASSERT_EQ(actual.argb(x0 + x, y0 + y), expected.argb(x, y)) << "(" << x << ", " << y << ")";
}

const char* wind_at_090 = "load ZOLV_WIND_GAUGE\nset 81 90\nset 343 12.4\nset 344 270\nupdate 2\n";

TEST(PictureCommand, WritesTheGaugeAtTheScaleAndFilterAsked) {
    const TestFolder folder;
    const std::string one = (folder / "one.png").string();
    ScriptRun reference = run_script(std::string(wind_at_090) + "picture " + one + "\n");
    ASSERT_FALSE(reference.outcome.error) << reference.errors;
    EXPECT_NE(reference.out.find("picture " + one + ": 302 x 302"), std::string::npos) << reference.out;
    const Image at_one = read_png(one);
    GaugeRenderer renderer(*reference.runner->panel());
    // The kept panel is still in the state the picture command saw, so drawing it again must give
    // the same pixels as the file.
    expect_same_pixels(at_one, renderer.render());

    struct Case {
        const char* arguments;
        int size;
    };
    // The sizes are 302 times the scale: 2 gives 604, 0.5 gives 151 and 1.5 gives 453. A scale
    // without a filter is expected to act like nearest.
    const Case cases[] = {{"2", 604}, {"2 nearest", 604}, {"3", 906}, {"2 smooth", 604}, {"0.5 smooth", 151},
                          {"1.5", 453}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string file = (folder / "scaled.png").string();
        ScriptRun run = run_script(std::string(wind_at_090) + "picture " + file + " " + c.arguments + "\n");
        ASSERT_FALSE(run.outcome.error) << run.errors;
        const Image image = read_png(file);
        ASSERT_EQ(image.width(), c.size);
        ASSERT_EQ(image.height(), c.size);
        const bool smooth = std::string(c.arguments).find("smooth") != std::string::npos;
        // The scale when it is a whole number, otherwise 0. 906 gives 3, while 453 and 151 leave a
        // remainder and give 0, so those two rows get only the size and opacity checks.
        const int whole = c.size % 302 == 0 ? c.size / 302 : 0;
        if (!smooth && whole > 0) {
            // Each gauge pixel becomes a block of its own colour.
            for (int y = 0; y < c.size; ++y)
                for (int x = 0; x < c.size; ++x)
                    ASSERT_EQ(image.argb(x, y), at_one.argb(x / whole, y / whole)) << x << ", " << y;
        } else if (smooth && whole > 0) {
            // Drawn at the picture's size: flat areas alike, edges finer.
            EXPECT_EQ(image.argb(2 * whole, 2 * whole), at_one.argb(2, 2));
            // Counts the pixels that differ from a plain enlargement. Nearest would give 0 here,
            // so a count above 1000 out of 604 x 604 shows that smooth really draws finer edges.
            unsigned differing = 0;
            for (int y = 0; y < c.size; ++y)
                for (int x = 0; x < c.size; ++x) differing += image.argb(x, y) != at_one.argb(x / whole, y / whole);
            EXPECT_GT(differing, 1000u);
        }
        // The background is opaque to its outermost pixels at every scale.
        for (const auto& [x, y] : {std::pair{0, 0}, {c.size - 1, 0}, {0, c.size - 1}, {c.size - 1, c.size - 1},
                                   {c.size / 2, 0}, {0, c.size / 2}})
            EXPECT_EQ(image.argb(x, y) >> 24, 0xFFu) << "(" << x << ", " << y << ")";
    }
}

// The rows cover the scale's range, a scale that is no number, an unknown filter, too many words
// and a folder that doesn't exist. Each must stop the script with an error that names the picture
// line.
TEST(PictureCommand, RefusesBadArgumentsAndUnwritableFiles) {
    const TestFolder folder;
    const std::string file = (folder / "x.png").string();
    struct Case {
        std::string arguments;
        const char* message;
    };
    const Case cases[] = {
        {file + " 0", "the scale must be a number more than 0 and at most 16"},
        {file + " 17", "the scale must be a number more than 0 and at most 16"},
        {file + " fast", "found \"fast\""},
        {file + " 2 blurry", "expected nearest or smooth, found \"blurry\""},
        {file + " 2 smooth 3", "usage: picture FILE [SCALE] [nearest|smooth]"},
        {(folder / "no-such-folder" / "x.png").string(), "cannot write"},
    };
    for (const Case& c : cases) {
        ScriptRun run = run_script(std::string(wind_at_090) + "picture " + c.arguments + "\n");
        EXPECT_TRUE(run.outcome.error) << c.arguments;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.arguments << ": " << run.errors;
        EXPECT_NE(run.errors.find("test.phs:6:"), std::string::npos) << run.errors;
    }
    // A refused command must not leave even an empty file; the first five rows all name this one.
    EXPECT_FALSE(fs::exists(file));
    ScriptRun not_installed = run_script("load ZOLV_WIND_GAUGE\npicture " + file + "\n");
    EXPECT_NE(not_installed.errors.find("test.phs:2: picture: the gauge is not installed yet"), std::string::npos)
        << not_installed.errors;
    ScriptRun without_gauge = run_script("picture " + file + "\n");
    EXPECT_NE(without_gauge.errors.find("no gauge is loaded"), std::string::npos) << without_gauge.errors;
}

TEST(BriefLineCallback, RunsAfterEveryBriefStateLineOnly) {
    std::vector<std::string> seen;
    ScriptOptions options;
    // Keeps the state as text at the moment of the call, since the panel goes on changing after
    // it.
    options.on_brief_line = [&seen](const Panel& panel) { seen.push_back(to_brief(panel.state())); };
    ScriptRun run = run_script(
        "load ZOLV_WIND_GAUGE\nset 81 10\nupdate\nshow brief\nshow\nshow json\ntrace on\nset 81 20\nupdate 2\n"
        "trace off\nupdate\n",
        options);
    ASSERT_FALSE(run.outcome.error) << run.errors;
    // One picture moment per brief line printed, with the gauge as printed.
    std::istringstream out(run.out);
    // Brief lines are picked out by their t= at the start, which leaves out what the other show
    // forms and the load line print.
    std::vector<std::string> printed;
    for (std::string line; std::getline(out, line);)
        if (line.rfind("t=", 0) == 0) printed.push_back(line);
    EXPECT_EQ(seen, printed);
    // One comes from show brief and two from update 2 under trace; the updates before trace on and
    // after trace off add none.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NE(seen[0].find("rotation 10"), std::string::npos) << seen[0];
    EXPECT_NE(seen[2].find("rotation 20"), std::string::npos) << seen[2];
}

// The command goes through the shell, so callers put scripts in single quotes to keep their
// semicolons together. Gives the exit status, or -1 when the program did not exit normally. Error
// output joins the same file, because the redirection of stream 2 comes after that of stream 1.
int run_panel_host(const std::string& arguments, const fs::path& output) {
    const std::string command =
        std::string(PANEL_HOST) + " -m " + GAUGE_MODULE_DIR + " " + arguments + " >" + output.string() + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that can't be opened gives an empty text, so the check that uses it fails rather than
// this function.
std::string file_text(const fs::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(PanelHostPictures, WritesAPictureAtEachBriefLineAndAContactSheetPerGauge) {
    const TestFolder folder;
    const fs::path pictures = folder / "pictures";
    const std::string first = "load ZOLV_WIND_GAUGE; set 81 0; trace on; update; set 81 90; update; set 81 180; "
                              "update; trace off; update; show text; show brief";
    const std::string second = "load ZOLV_WIND_GAUGE; set 81 270; update; show brief";
    // Two -e scripts run in one process, which is what lets the test see whether the numbering
    // carries on from one to the next.
    const int status = run_panel_host("--pictures " + pictures.string() + " -e '" + first + "' -e '" + second + "'",
                                      folder / "output.txt");
    const std::string output = file_text(folder / "output.txt");
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("panel-host: 5 pictures and 1 contact sheets in " + pictures.string()), std::string::npos)
        << output;

    // Three trace lines and a show brief in the first script, one show
    // brief in the second, numbered on.
    for (int n = 1; n <= 5; ++n) EXPECT_TRUE(fs::exists(pictures / ("ZOLV_WIND_GAUGE-000" + std::to_string(n) + ".png")));
    // The update after trace off and the show text must not have made a picture of their own.
    EXPECT_FALSE(fs::exists(pictures / "ZOLV_WIND_GAUGE-0006.png"));

    // The second picture is the gauge after the second update, as drawn.
    ScriptRun reference = run_script("load ZOLV_WIND_GAUGE\nset 81 0\nupdate\nset 81 90\nupdate\n");
    GaugeRenderer renderer(*reference.runner->panel());
    const Image expected = renderer.render();
    const Image second_picture = read_png((pictures / "ZOLV_WIND_GAUGE-0002.png").string());
    expect_same_pixels(second_picture, expected);

    // The contact sheet holds thumbnails of the five in order.
    const Image sheet = read_png((pictures / "ZOLV_WIND_GAUGE-contact-sheet.png").string());
    // The expected layout comes from the same function with the thumbnail size, so the test holds
    // whatever number of columns it picks.
    const SheetLayout layout = sheet_layout(5, 160, 160);
    ASSERT_EQ(sheet.width(), layout.width);
    ASSERT_EQ(sheet.height(), layout.height);
    // Frames count from 0 while picture files count from 1, so frame 1 is picture 0002 and frame 4
    // below is picture 0005.
    const SheetPoint at = frame_origin(layout, 1);
    expect_same_pixels(sheet, thumbnail(second_picture), at.x, at.y);
    const Image fifth = read_png((pictures / "ZOLV_WIND_GAUGE-0005.png").string());
    const SheetPoint last = frame_origin(layout, 4);
    expect_same_pixels(sheet, thumbnail(fifth), last.x, last.y);
    EXPECT_FALSE(fs::exists(pictures / "ZOLV_WIND_GAUGE-contact-sheet-2.png"));
}

TEST(PanelHostPictures, ContinuesALongSeriesOnFurtherContactSheets) {
    const TestFolder folder;
    const fs::path pictures = folder / "pictures";
    // Sheets of the thumbnails stay within 8192 pixels; two more pictures
    // than one holds begin a second.
    const std::size_t per_sheet = sheet_capacity(160, 160, 8192);
    // Under trace each update prints one brief line and so makes one picture. The file name of the
    // last picture is built below with a single leading zero, so this total must have three
    // digits.
    const std::string script = "load ZOLV_WIND_GAUGE; trace on; update " + std::to_string(per_sheet + 2);
    const int status = run_panel_host("--pictures " + pictures.string() + " -e '" + script + "'", folder / "out.txt");
    const std::string output = file_text(folder / "out.txt");
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("and 2 contact sheets"), std::string::npos) << output;
    const Image first = read_png((pictures / "ZOLV_WIND_GAUGE-contact-sheet.png").string());
    const Image second = read_png((pictures / "ZOLV_WIND_GAUGE-contact-sheet-2.png").string());
    // The first sheet must be full, with the height of a layout for per_sheet pictures.
    EXPECT_EQ(first.height(), sheet_layout(per_sheet, 160, 160).height);
    EXPECT_LE(first.height(), 8192);
    // The second sheet is laid out for its own two pictures and not at the size of a full sheet.
    EXPECT_EQ(second.width(), sheet_layout(2, 160, 160).width);
    EXPECT_EQ(second.height(), sheet_layout(2, 160, 160).height);
    EXPECT_FALSE(fs::exists(pictures / "ZOLV_WIND_GAUGE-contact-sheet-3.png"));
    // The last picture is the second one on the second sheet.
    const Image last = read_png(
        (pictures / ("ZOLV_WIND_GAUGE-0" + std::to_string(per_sheet + 2) + ".png")).string());
    const SheetPoint at = frame_origin(sheet_layout(2, 160, 160), 1);
    expect_same_pixels(second, thumbnail(last), at.x, at.y);
}

// Cairo keeps colours multiplied by their alpha, while PNG stores them unmultiplied. The rows with
// part alpha check that going there and back lands on the same values, even at 0.1, where few
// colour steps are left.
TEST(PngOutput, ReadsBackWhatItWroteWithAndWithoutAlpha) {
    const TestFolder folder;
    struct Case {
        const char* name;
        double alpha;
    };
    const Case cases[] = {{"opaque", 1.0}, {"half", 0.5}, {"faint", 0.1}, {"clear", 0.0}};
    for (const Case& c : cases) {
        Image image(7, 5);
        cairo_t* cr = cairo_create(image.surface());
        cairo_set_source_rgba(cr, 0.2, 0.6, 1.0, c.alpha);
        cairo_paint(cr);
        // One opaque red pixel in the corner gives every picture, also the clear one, a pixel
        // whose colour must survive.
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 0, 0, 1, 1);
        cairo_fill(cr);
        cairo_destroy(cr);
        const std::string path = (folder / (std::string(c.name) + ".png")).string();
        write_png(image, path);
        const Image back = read_png(path);
        SCOPED_TRACE(c.name);
        expect_same_pixels(back, image);
    }
    // The writer doesn't make missing folders; it reports them as a HostError.
    EXPECT_THROW(write_png(Image(2, 2), (folder / "missing" / "x.png").string()), HostError);
}

TEST(PanelHostPictures, ReportsAFolderItCannotMake) {
    const TestFolder folder;
    // The temporary stream closes at the end of this statement, so the plain file is in place,
    // under the name wanted for the folder, before the program starts.
    std::ofstream(folder / "taken") << "a file";
    const int status =
        run_panel_host("--pictures " + (folder / "taken").string() + " -e 'load ZOLV_WIND_GAUGE'", folder / "out.txt");
    // Status 2 also tells this apart from the -1 that run_panel_host() gives when the program
    // didn't exit by itself.
    EXPECT_EQ(status, 2);
    EXPECT_NE(file_text(folder / "out.txt").find("--pictures: cannot make the folder"), std::string::npos);
}

}  // namespace
}  // namespace host::render

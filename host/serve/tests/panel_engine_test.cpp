// The live bench's engine in the process, with the real gauges: each bundled
// scenario played by the script runner on the bench's gauges, with its
// checks; a scenario ended by the next one; and a device line the script
// and the bench refuse alike.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/script/simulated_commands.h"
#include "host/serve/event_stream.h"
#include "host/serve/panel_engine.h"

namespace host::serve {
namespace {

namespace fs = std::filesystem;

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The radio writes its settings beside its module: it runs from a copy.
class BenchGauges {
public:
    BenchGauges() {
        folder_ = fs::temp_directory_path() / ("panel-engine-test-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const fs::path modules(GAUGE_MODULE_DIR);
        fs::copy_file(modules / "radio.so", folder_ / "radio.so");
        fs::copy(modules / "radio.res", folder_ / "radio.res", fs::copy_options::recursive);
    }
    ~BenchGauges() {
        std::error_code error;
        fs::remove_all(folder_, error);
    }
    std::vector<GaugeSource> sources() const {
        const fs::path modules(GAUGE_MODULE_DIR);
        return {{"wind", (modules / "ZOLV_WIND_GAUGE.so").string()},
                {"wayfix", (modules / "wayfix.so").string()},
                {"radio", (folder_ / "radio.so").string()}};
    }

private:
    fs::path folder_;
};

std::vector<Scenario> bundled_scenarios() {
    const fs::path source(PROJECT_SOURCE_DIR);
    std::vector<Scenario> list;
    for (const auto& [name, file] : {std::pair{"wind", "wind/scenario.phs"}, std::pair{"wayfix", "navigator/scenario.phs"},
                                     std::pair{"radio", "radio/scenario.phs"}})
        list.push_back({name, file_text(source / file), (source / file).string()});
    return list;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_unique<PanelEngine>(gauges_.sources(), 18, bundled_scenarios(), events_);
        ASSERT_EQ(engine_->command("", "cd-drive empty; mixer volume"), std::nullopt);
        engine_->start();
    }
    void TearDown() override {
        engine_.reset();
        script::remove_temporary_folders();
    }

    void scenario(const std::string& action, const std::string& name, double speed) {
        ASSERT_TRUE(engine_->run([&] { engine_->scenario(action, name, speed); }));
    }

    // The outcome of the scenario's run once it has ended (within a minute).
    std::optional<script::ScriptOutcome> outcome_of(const std::string& name) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (std::optional<script::ScriptOutcome> outcome = engine_->scenario_outcome(name)) return outcome;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    BenchGauges gauges_;
    EventStream events_;
    std::unique_ptr<PanelEngine> engine_;
};

TEST_F(EngineTest, EachBundledScenarioPassesItsChecksOnTheBench) {
    for (const std::string name : {"wind", "wayfix", "radio"}) {
        SCOPED_TRACE(name);
        scenario("play", name, 100);
        const std::optional<script::ScriptOutcome> outcome = outcome_of(name);
        ASSERT_TRUE(outcome) << "the scenario did not end";
        EXPECT_FALSE(outcome->error) << outcome->error_message;
        EXPECT_FALSE(outcome->interrupted);
        EXPECT_GT(outcome->passed, 0u);
        EXPECT_EQ(outcome->failed, 0u);
        for (const script::CheckRecord& check : outcome->checks)
            EXPECT_TRUE(check.passed) << "line " << check.line << ": " << check.command << ": " << check.message;
    }
}

TEST_F(EngineTest, PlayingAnotherScenarioEndsTheOneRunning) {
    // At a hundredth of real time the wind scenario is far from its end when
    // the navigator's is asked for.
    scenario("play", "wind", 0.01);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    scenario("play", "wayfix", 100);
    const std::optional<script::ScriptOutcome> wind = outcome_of("wind");
    ASSERT_TRUE(wind);
    EXPECT_TRUE(wind->interrupted);
    EXPECT_FALSE(wind->error) << wind->error_message;
    const std::optional<script::ScriptOutcome> wayfix = outcome_of("wayfix");
    ASSERT_TRUE(wayfix);
    EXPECT_FALSE(wayfix->interrupted);
    EXPECT_FALSE(wayfix->error) << wayfix->error_message;
}

// One behaviour for a command wherever it runs: ejecting from a machine with
// no CD drive is refused by a script and by the bench's control with the
// same sentence. (The script runs first: a script of its own resets the
// machine, which a running bench shares.)
TEST(EngineCommands, DeviceLinesAreRefusedAlikeInAScriptAndOnTheBench) {
    const std::string lines = "cd-drive none; cd-eject";
    std::ostringstream out, errors;
    script::ScriptRunner runner(out, errors, script::ScriptOptions{});
    const script::ScriptOutcome outcome = runner.run("cd-drive none\ncd-eject\necho not reached\n", "-e");
    EXPECT_TRUE(outcome.error);
    EXPECT_EQ(out.str().find("not reached"), std::string::npos);

    EventStream events;
    PanelEngine engine({}, 18, {}, events);
    const std::optional<std::string> bench = engine.command("", lines);
    ASSERT_TRUE(bench);
    EXPECT_EQ(*bench, "cd-eject: the machine has no CD drive (cd-drive empty)");
    EXPECT_EQ(outcome.error_text, *bench);
}

// A log line reaches a page's waiting sender promptly though no frame
// follows it (a panel with no gauges draws none): at once while the panel
// ticks slowly or has stopped, with the next tick's batch while it ticks
// at least every few milliseconds.
TEST(EngineLog, ALogLineWithNoFrameAfterItReachesThePagePromptly) {
    const struct {
        const char* what;
        unsigned rate;
        bool stopped;
    } cases[] = {
        {"18 ticks a second", 18, false},
        {"1000 ticks a second", 1000, false},
        {"1000 ticks a second, stopped", 1000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EventStream events;
        PanelEngine engine({}, c.rate, {}, events);
        engine.start();
        if (c.stopped) engine.stop();
        const std::shared_ptr<Subscription> page = events.subscribe();
        ASSERT_TRUE(page);
        std::thread logger([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the page's sender asleep
            engine.log("radio", "a line alone");
        });
        const auto asked = std::chrono::steady_clock::now();
        const std::vector<std::shared_ptr<const std::string>> texts = page->next_texts(std::chrono::seconds(10));
        const auto waited = std::chrono::steady_clock::now() - asked;
        logger.join();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(*texts[0], event_text({"log", R"({"gauge":"radio","text":"a line alone"})", {}}));
        // Ten seconds if nothing woke the sender.
        EXPECT_LT(waited, std::chrono::seconds(2));
    }
}

}  // namespace
}  // namespace host::serve

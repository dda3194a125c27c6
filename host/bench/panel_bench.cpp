// panel-bench: what the host and the gauges cost, with Google Benchmark.
//
//   panel-bench [--modules DIR] [--benchmark_...]   run the benchmarks
//   panel-bench [--modules DIR] --list              print the cases
//   panel-bench [--modules DIR] --count CASE N      run N iterations of one case
//                                                   without the framework
//
// --count is for counting instructions (scripts/bench-instructions.sh): each
// iteration runs inside panel_bench_iteration, the one function callgrind is
// told to count, so the set-up and what an iteration leaves to clear
// (a panel to unload) are not counted.
//
// Cases, for each gauge module found in DIR (default: the build's modules):
//   update/host/GAUGE    one Panel::update(), the variables moving between
//                        updates as memory-bench moves them
//   update/direct/GAUGE  the module calls of that update made straight
//                        through the stdcall thunk (direct_update.h)
//   frame/GAUGE          one frame drawn at scale 1
//   picture/GAUGE        one frame drawn and written as a PNG file
//   load/GAUGE           a new panel: module load, start and first update
// and for the radio:
//   radio/settings_load, radio/settings_save   its settings file, twelve
//                        presets assigned, in process
//   radio/wave_parse_click                     the chunk walk over the click sound
//   radio/install_twelve_presets               a start of a radio whose
//                        settings file assigns all twelve presets
//
// Update, frame and picture cases report items_per_second; an update/host
// case also reports host_over_direct, its time per update over the direct
// case's, when the direct case of its gauge ran before it in the same run
// (the order they are registered in).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/bench/bench_files.h"
#include "host/bench/direct_update.h"
#include "host/panel.h"
#include "host/render/gauge_renderer.h"
#include "host/render/png_output.h"
#include "platform/sim/machine/machine.h"
#include "radio/radio_state.h"
#include "radio/settings_file.h"
#include "radio/wave_parse.h"

namespace {

using host::bench::TemporaryFolder;
namespace fs = std::filesystem;

winsim::Machine& machine() { return winsim::Machine::instance(); }

// One case set up: iteration() is what is measured; after_iteration(),
// when the case has one, clears what an iteration leaves and is not.
class CaseRun {
public:
    virtual ~CaseRun() = default;
    virtual void iteration() = 0;
    virtual bool has_after_iteration() const { return false; }
    virtual void after_iteration() {}
    // What went wrong during the iterations (faults of the gauge), or empty.
    virtual std::string problems() { return {}; }
};

// What memory-bench gives every moving variable at update n.
double moving_value(unsigned n) { return (n % 720) * 0.5; }

// The tokens the gauge's element sources name.
std::set<std::int32_t> source_tokens(const host::Panel& panel) {
    std::set<std::int32_t> tokens;
    for (const host::ElementState& element : panel.state().elements)
        for (const host::SourceState& source : element.sources)
            if (source.token != 0) tokens.insert(source.token);
    return tokens;
}

std::string joined_faults(host::Panel& panel) {
    std::string text;
    for (const std::string& fault : panel.take_faults()) text += (text.empty() ? "" : "; ") + fault;
    return text;
}

// A started panel that has had one update.
void start_with_update(host::Panel& panel) {
    panel.start();
    panel.update();
    if (const std::string faults = joined_faults(panel); !faults.empty())
        throw std::runtime_error("the gauge faulted at its start: " + faults);
}

class HostUpdate final : public CaseRun {
public:
    explicit HostUpdate(const std::string& module) : panel_(module) {
        start_with_update(panel_);
        tokens_ = source_tokens(panel_);
    }
    void iteration() override {
        const double value = moving_value(++updates_);
        for (std::int32_t token : tokens_) panel_.set_variable(token, value);
        panel_.update();
    }
    std::string problems() override { return joined_faults(panel_); }

private:
    host::Panel panel_;
    std::set<std::int32_t> tokens_;
    unsigned updates_ = 0;
};

bool same_result(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

class DirectUpdateRun final : public CaseRun {
public:
    explicit DirectUpdateRun(const std::string& module)
        : services_(host::bench::DirectUpdate::service_use(module)), panel_(module) {
        start_with_update(panel_);
        direct_ = std::make_unique<host::bench::DirectUpdate>(panel_, source_tokens(panel_), services_);
        check_against_host();
    }
    void iteration() override { direct_->run(moving_value(++updates_)); }
    std::string problems() override { return mismatch_; }

private:
    // The direct calls must give what the host's update gives. After the
    // host's update at 0, two direct runs at another value (the second
    // sees what the update routine looks up at that value, when the direct
    // run writes it), then two host updates at that value: every callback's
    // result in the second of each pair must agree.
    void check_against_host() {
        const double value = moving_value(123);
        direct_->run(value);
        direct_->run(value);
        const std::vector<std::optional<double>> direct = direct_->results();
        for (std::int32_t token : source_tokens(panel_)) panel_.set_variable(token, value);
        panel_.update();
        panel_.update();
        const std::vector<host::ElementState> elements = panel_.state().elements;
        for (std::size_t n = 0; n < direct.size() && n < elements.size(); ++n) {
            if (!direct[n]) continue;
            if (!elements[n].result || !same_result(*direct[n], *elements[n].result)) {
                mismatch_ = "element " + std::to_string(n + 1) + ": the direct call gave " + std::to_string(*direct[n]) +
                            ", the host's update " +
                            (elements[n].result ? std::to_string(*elements[n].result) : std::string("nothing"));
                return;
            }
        }
        mismatch_ = joined_faults(panel_);
    }

    host::bench::DirectUpdate::ServiceUse services_;
    host::Panel panel_;
    std::unique_ptr<host::bench::DirectUpdate> direct_;
    std::string mismatch_;
    unsigned updates_ = 0;
};

// Frames drawn from a ring of states the gauge showed as its variables
// moved, so each frame differs from the one before.
class FrameRun final : public CaseRun {
public:
    FrameRun(const std::string& module, bool write_picture)
        : panel_(module), folder_(write_picture ? std::make_unique<TemporaryFolder>("panel-bench-picture") : nullptr) {
        start_with_update(panel_);
        const std::set<std::int32_t> tokens = source_tokens(panel_);
        for (unsigned n = 1; n <= 36; ++n) {
            for (std::int32_t token : tokens) panel_.set_variable(token, moving_value(n * 20));
            panel_.update();
            states_.push_back(panel_.state());
        }
        renderer_ = std::make_unique<host::render::GaugeRenderer>(panel_);
        if (renderer_->render().empty()) throw std::runtime_error("the renderer drew an empty picture");
        if (folder_) picture_ = (folder_->path() / (panel_.model().name + ".png")).string();
    }
    void iteration() override {
        const host::render::Image image = renderer_->render(states_[next_++ % states_.size()]);
        if (folder_) host::render::write_png(image, picture_);
        benchmark::DoNotOptimize(image.surface());
    }
    std::string problems() override { return joined_faults(panel_); }

private:
    host::Panel panel_;
    std::unique_ptr<TemporaryFolder> folder_;
    std::string picture_;
    std::vector<host::GaugeState> states_;
    std::unique_ptr<host::render::GaugeRenderer> renderer_;
    std::size_t next_ = 0;
};

// A new panel each iteration; the one before is stopped and unloaded, and
// the simulated machine cleared, between iterations.
class LoadRun final : public CaseRun {
public:
    explicit LoadRun(std::string module, bool first_update = true)
        : module_(std::move(module)), first_update_(first_update) {}
    void iteration() override {
        panel_.emplace(module_);
        panel_->start();
        if (first_update_) panel_->update();
    }
    bool has_after_iteration() const override { return true; }
    void after_iteration() override {
        if (!panel_) return;
        if (const std::string faults = joined_faults(*panel_); !faults.empty() && problems_.empty()) problems_ = faults;
        panel_.reset();
        machine().reset();
    }
    std::string problems() override {
        after_iteration();
        return problems_;
    }

private:
    std::string module_;
    bool first_update_;
    std::optional<host::Panel> panel_;
    std::string problems_;
};

// The start of a radio whose settings file assigns all twelve presets to
// sounds that play, on a copy of the module in a folder of its own.
class InstallTwelvePresetsRun final : public CaseRun {
public:
    explicit InstallTwelvePresetsRun(const fs::path& modules) : folder_("panel-bench-radio") {
        const fs::path module = host::bench::copy_module(modules, "radio", folder_.path() / "Gauges");
        host::bench::write_twelve_preset_settings(host::bench::settings_file_beside(module), folder_.path(),
                                                  CLICK_SOUND_FILE);
        machine().reset();
        load_.emplace(module.string(), false);
        load_->iteration();
        unsigned rendered = 0;
        for (const winsim::MediaGraphRecord& graph : machine().media_graphs())
            for (const winsim::MediaFileRecord& file : graph.files)
                if (file.path.find("tune") != std::string::npos) ++rendered;
        load_->after_iteration();
        if (rendered != 12)
            throw std::runtime_error("the radio rendered " + std::to_string(rendered) + " of its twelve presets");
    }
    void iteration() override { load_->iteration(); }
    bool has_after_iteration() const override { return true; }
    void after_iteration() override { load_->after_iteration(); }
    std::string problems() override { return load_->problems(); }

private:
    TemporaryFolder folder_;
    std::optional<LoadRun> load_;
};

// The radio's settings file functions in process, linked as the radio's
// settings tests link them; this program is the module, named
// ...\Gauges\Radio.gau on the simulated machine.
class SettingsRun final : public CaseRun {
public:
    explicit SettingsRun(bool save) : save_(save), folder_("panel-bench-settings") {
        machine().reset();
        const fs::path gauges = folder_.path() / "Gauges";
        fs::create_directories(gauges);
        machine().set_module_file_name(fs::read_symlink("/proc/self/exe").string(),
                                       machine().windows_path((gauges / "Radio.gau").string()));
        host::bench::write_twelve_preset_settings(gauges / "radio.dat", folder_.path(), CLICK_SOUND_FILE);
        settings_load(nullptr);
        if (std::strcmp(preset_path[11], "No file assigned.") == 0 || preset_path[11][0] == '\0' ||
            file_volume != -2000 || cd_volume != -8000)
            throw std::runtime_error("the settings file was not read");
    }
    ~SettingsRun() override { machine().reset(); }
    void iteration() override {
        if (save_) settings_save();
        else settings_load(nullptr);
    }
    std::string problems() override {
        const std::vector<std::string> lines = host::bench::text_lines(folder_.path() / "Gauges" / "radio.dat");
        if (lines.size() != 27) return "the settings file holds " + std::to_string(lines.size()) + " lines, not 27";
        return {};
    }

private:
    bool save_;
    TemporaryFolder folder_;
};

class WaveParseRun final : public CaseRun {
public:
    WaveParseRun() {
        std::ifstream file(CLICK_SOUND_FILE, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (bytes_.empty()) throw std::runtime_error(std::string("cannot read ") + CLICK_SOUND_FILE);
    }
    void iteration() override {
        const std::uint8_t* format = nullptr;
        const std::uint8_t* data = nullptr;
        std::uint32_t size = 0;
        found_ = wave_parse(bytes_.data(), static_cast<std::uint32_t>(bytes_.size()), &format, &data, &size);
        benchmark::DoNotOptimize(format);
        benchmark::DoNotOptimize(data);
        benchmark::DoNotOptimize(size);
    }
    std::string problems() override { return found_ ? "" : "wave_parse did not find the click sound's chunks"; }

private:
    std::vector<std::uint8_t> bytes_;
    bool found_ = true;
};

enum class Kind { host_update, direct_update, frame, other };

struct Case {
    std::string name;
    std::string gauge;  // the module, for the update cases
    Kind kind = Kind::other;
    benchmark::TimeUnit unit = benchmark::kMicrosecond;
    std::function<std::unique_ptr<CaseRun>()> make;
};

// The gauge modules copied once for the whole run: the radio writes its
// settings file beside its module, and the build's copy is the tests'.
const fs::path& isolated_modules(const fs::path& modules) {
    static TemporaryFolder folder("panel-bench-modules");
    static bool copied = false;
    if (!copied) {
        for (const char* gauge : {"ZOLV_WIND_GAUGE", "wayfix", "radio"})
            if (fs::exists(modules / (std::string(gauge) + ".so"))) host::bench::copy_module(modules, gauge, folder.path());
        copied = true;
    }
    return folder.path();
}

std::vector<Case> make_cases(const fs::path& modules) {
    std::vector<Case> cases;
    for (const std::string gauge : {"ZOLV_WIND_GAUGE", "wayfix", "radio"}) {
        if (!fs::exists(modules / (gauge + ".so"))) continue;
        auto module = [modules, gauge] { return (isolated_modules(modules) / (gauge + ".so")).string(); };
        // The direct case comes first, so that the host case can give the
        // ratio of the two.
        cases.push_back({"update/direct/" + gauge, gauge, Kind::direct_update, benchmark::kNanosecond,
                         [module] { return std::make_unique<DirectUpdateRun>(module()); }});
        cases.push_back({"update/host/" + gauge, gauge, Kind::host_update, benchmark::kNanosecond,
                         [module] { return std::make_unique<HostUpdate>(module()); }});
        cases.push_back({"frame/" + gauge, gauge, Kind::frame, benchmark::kMicrosecond,
                         [module] { return std::make_unique<FrameRun>(module(), false); }});
        cases.push_back({"picture/" + gauge, gauge, Kind::frame, benchmark::kMicrosecond,
                         [module] { return std::make_unique<FrameRun>(module(), true); }});
        cases.push_back({"load/" + gauge, gauge, Kind::other, benchmark::kMicrosecond,
                         [module] { return std::make_unique<LoadRun>(module()); }});
    }
    if (fs::exists(modules / "radio.so")) {
        cases.push_back({"radio/settings_load", "", Kind::other, benchmark::kMicrosecond,
                         [] { return std::make_unique<SettingsRun>(false); }});
        cases.push_back({"radio/settings_save", "", Kind::other, benchmark::kMicrosecond,
                         [] { return std::make_unique<SettingsRun>(true); }});
        cases.push_back({"radio/wave_parse_click", "", Kind::other, benchmark::kNanosecond,
                         [] { return std::make_unique<WaveParseRun>(); }});
        cases.push_back({"radio/install_twelve_presets", "", Kind::other, benchmark::kMicrosecond,
                         [modules] { return std::make_unique<InstallTwelvePresetsRun>(modules); }});
    }
    return cases;
}

// Nanoseconds a direct update took, by gauge, for the host case's ratio.
std::map<std::string, double>& direct_update_ns() {
    static std::map<std::string, double> times;
    return times;
}

void run_benchmark(benchmark::State& state, const Case& c) {
    std::unique_ptr<CaseRun> run;
    try {
        run = c.make();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    const bool after = run->has_after_iteration();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        run->iteration();
        if (after) {
            state.PauseTiming();
            run->after_iteration();
            state.ResumeTiming();
        }
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    if (const std::string problems = run->problems(); !problems.empty()) {
        state.SkipWithError(problems.c_str());
        return;
    }
    if (c.kind != Kind::other) state.SetItemsProcessed(state.iterations());
    if (c.kind == Kind::direct_update) direct_update_ns()[c.gauge] = ns;
    if (c.kind == Kind::host_update) {
        const auto direct = direct_update_ns().find(c.gauge);
        if (direct != direct_update_ns().end() && direct->second > 0)
            state.counters["host_over_direct"] = ns / direct->second;
    }
}

}  // namespace

// The one function whose instructions scripts/bench-instructions.sh counts.
extern "C" __attribute__((noipa)) void panel_bench_iteration(void* run) { static_cast<CaseRun*>(run)->iteration(); }

namespace {

int count_iterations(const std::vector<Case>& cases, const std::string& name, const char* count_text) {
    char* end = nullptr;
    const unsigned long count = std::strtoul(count_text, &end, 10);
    if (*count_text == '\0' || *end != '\0' || count > 100000000) {
        std::fprintf(stderr, "panel-bench: --count takes a case and a number of iterations\n");
        return 2;
    }
    for (const Case& c : cases) {
        if (c.name != name) continue;
        try {
            std::unique_ptr<CaseRun> run = c.make();
            for (unsigned long n = 0; n < count; ++n) {
                panel_bench_iteration(run.get());
                if (run->has_after_iteration()) run->after_iteration();
            }
            if (const std::string problems = run->problems(); !problems.empty()) {
                std::fprintf(stderr, "panel-bench: %s: %s\n", name.c_str(), problems.c_str());
                return 1;
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "panel-bench: %s: %s\n", name.c_str(), error.what());
            return 1;
        }
        std::printf("%s: %lu iterations\n", name.c_str(), count);
        return 0;
    }
    std::fprintf(stderr, "panel-bench: no case %s (--list lists them)\n", name.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path modules = GAUGE_MODULE_DIR;
    std::vector<char*> rest{argv[0]};
    for (int n = 1; n < argc; ++n) {
        const std::string argument = argv[n];
        if (argument == "--modules" && n + 1 < argc) {
            modules = argv[++n];
        } else if (argument == "--help" || argument == "-h") {
            std::printf(
                "usage: panel-bench [--modules DIR] [--benchmark_filter=REGEX] [--benchmark_min_time=SECONDS] ...\n"
                "       panel-bench [--modules DIR] --list\n"
                "       panel-bench [--modules DIR] --count CASE N\n");
            return 0;
        } else {
            rest.push_back(argv[n]);
        }
    }
    const std::vector<Case> cases = make_cases(modules);
    if (cases.empty()) {
        std::fprintf(stderr, "panel-bench: no gauge modules in %s\n", modules.c_str());
        return 2;
    }
    if (rest.size() >= 2 && std::strcmp(rest[1], "--list") == 0) {
        for (const Case& c : cases) std::printf("%s\n", c.name.c_str());
        return 0;
    }
    if (rest.size() >= 2 && std::strcmp(rest[1], "--count") == 0) {
        if (rest.size() != 4) {
            std::fprintf(stderr, "panel-bench: --count takes a case and a number of iterations\n");
            return 2;
        }
        return count_iterations(cases, rest[2], rest[3]);
    }

    int rest_count = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data())) return 2;
    for (const Case& c : cases)
        benchmark::RegisterBenchmark(c.name.c_str(), [&c](benchmark::State& state) { run_benchmark(state, c); })
            ->Unit(c.unit);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// radio-bench: what the radio's own work costs, with Google Benchmark, on the
// frame of the host's benches (host/bench/bench_program.h: the same --list,
// --count and --benchmark_ options as panel-bench). The radio's costs
// through the host (its updates, frames, pictures and loads) are
// panel-bench's cases.
//
// Cases, when the modules' folder (default: the build's modules) holds the
// radio:
//   radio/settings_load, radio/settings_save   its settings file, twelve
//                        presets assigned, in process
//   radio/wave_parse_click                     the chunk walk over the click sound
//   radio/install_twelve_presets               a start of a radio whose
//                        settings file assigns all twelve presets
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/bench/bench_files.h"
#include "host/bench/bench_program.h"
#include "host/bench/load_run.h"
#include "platform/sim/machine/machine.h"
#include "radio/bench/twelve_presets.h"
#include "radio/radio_state.h"
#include "radio/settings_file.h"
#include "radio/wave_parse.h"

namespace radio_bench {
namespace {

using host::bench::Case;
using host::bench::CaseRun;
using host::bench::Kind;
using host::bench::LoadRun;
using host::bench::TemporaryFolder;
namespace fs = std::filesystem;

winsim::Machine& machine() { return winsim::Machine::instance(); }

// The start of a radio whose settings file assigns all twelve presets to
// sounds that play, on a copy of the module in a folder of its own.
class InstallTwelvePresetsRun final : public CaseRun {
public:
    explicit InstallTwelvePresetsRun(const fs::path& modules) : folder_("radio-bench-presets") {
        const fs::path module = host::bench::copy_module(modules, "radio", folder_.path() / "Gauges");
        write_twelve_preset_settings(settings_file_beside(module), folder_.path(), CLICK_SOUND_FILE);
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
    explicit SettingsRun(bool save) : save_(save), folder_("radio-bench-settings") {
        machine().reset();
        const fs::path gauges = folder_.path() / "Gauges";
        fs::create_directories(gauges);
        machine().set_module_file_name(fs::read_symlink("/proc/self/exe").string(),
                                       machine().windows_path((gauges / "Radio.gau").string()));
        write_twelve_preset_settings(gauges / "radio.dat", folder_.path(), CLICK_SOUND_FILE);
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

std::vector<Case> make_cases(const fs::path& modules) {
    std::vector<Case> cases;
    if (!fs::exists(modules / "radio.so")) return cases;
    cases.push_back({"radio/settings_load", "", Kind::other, benchmark::kMicrosecond,
                     [] { return std::make_unique<SettingsRun>(false); }});
    cases.push_back({"radio/settings_save", "", Kind::other, benchmark::kMicrosecond,
                     [] { return std::make_unique<SettingsRun>(true); }});
    cases.push_back({"radio/wave_parse_click", "", Kind::other, benchmark::kNanosecond,
                     [] { return std::make_unique<WaveParseRun>(); }});
    cases.push_back({"radio/install_twelve_presets", "", Kind::other, benchmark::kMicrosecond,
                     [modules] { return std::make_unique<InstallTwelvePresetsRun>(modules); }});
    return cases;
}

}  // namespace
}  // namespace radio_bench

int main(int argc, char** argv) {
    return host::bench::bench_main("radio-bench", GAUGE_MODULE_DIR, radio_bench::make_cases, argc, argv);
}

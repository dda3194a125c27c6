// panel-bench: what the host costs running the gauges, with Google Benchmark
// (the frame and its options: host/bench/bench_program.h; a module's own
// costs are its bench's, as radio/bench's radio-bench).
//
// Cases, for each gauge module found in the modules' folder (default: the
// build's modules):
//   update/host/GAUGE    one Panel::update(), the variables moving between
//                        updates as memory-bench moves them
//   update/direct/GAUGE  the module calls of that update made straight
//                        through the stdcall thunk (direct_update.h)
//   frame/GAUGE          one frame drawn at scale 1
//   picture/GAUGE        one frame drawn and written as a PNG file
//   load/GAUGE           a new panel: module load, start and first update
//   load/GAUGE/among-100, update/host/GAUGE/among-100
//                        the same with 99 other panels of the gauge loaded
//                        and started beside it: what a panel costs must not
//                        grow with the panels beside it
#include <cmath>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/bench/bench_files.h"
#include "host/bench/bench_program.h"
#include "host/bench/direct_update.h"
#include "host/bench/load_run.h"
#include "host/panel.h"
#include "host/render/gauge_renderer.h"
#include "host/render/png_output.h"

namespace {

using host::bench::Case;
using host::bench::CaseRun;
using host::bench::joined_faults;
using host::bench::Kind;
using host::bench::LoadRun;
using host::bench::TemporaryFolder;
namespace fs = std::filesystem;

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

// Panels of one module loaded and started beside the measured one.
class Neighbours {
public:
    Neighbours(const std::string& module, int count) {
        for (int n = 0; n < count; ++n) start_with_update(panels_.emplace_back(module));
    }

private:
    std::list<host::Panel> panels_;
};

class HostUpdateAmong final : public CaseRun {
public:
    HostUpdateAmong(const std::string& module, int neighbours) : neighbours_(module, neighbours), run_(module) {}
    void iteration() override { run_.iteration(); }
    std::string problems() override { return run_.problems(); }

private:
    Neighbours neighbours_;
    HostUpdate run_;
};

// A new panel each iteration beside the others; between iterations it is
// stopped and unloaded, the others kept running.
class LoadAmong final : public CaseRun {
public:
    LoadAmong(const std::string& module, int neighbours) : module_(module), neighbours_(module, neighbours) {}
    void iteration() override {
        panel_.emplace(module_);
        panel_->start();
        panel_->update();
    }
    bool has_after_iteration() const override { return true; }
    void after_iteration() override {
        if (!panel_) return;
        if (const std::string faults = joined_faults(*panel_); !faults.empty() && problems_.empty()) problems_ = faults;
        panel_.reset();
    }
    std::string problems() override {
        after_iteration();
        return problems_;
    }

private:
    std::string module_;
    Neighbours neighbours_;
    std::optional<host::Panel> panel_;
    std::string problems_;
};

bool same_result(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

class DirectUpdateRun final : public CaseRun {
public:
    explicit DirectUpdateRun(const std::string& module)
        : services_(host::bench::DirectUpdate::service_use(module)), panel_(module) {
        start_with_update(panel_);
        tokens_ = source_tokens(panel_);
        direct_ = std::make_unique<host::bench::DirectUpdate>(panel_, tokens_, services_);
        check_against_host();
    }
    // As HostUpdate's iteration: the same variables set in the panel the
    // same way, so the two cases differ by the host's work alone.
    void iteration() override {
        const double value = moving_value(++updates_);
        for (std::int32_t token : tokens_) panel_.set_variable(token, value);
        direct_->run(value);
    }
    std::string problems() override { return mismatch_; }

private:
    // The direct calls must give what the host's update gives. After the
    // host's update at 0, two direct runs at another value (the second
    // sees what the update routine looks up at that value, when the direct
    // run writes it), then two host updates at that value: every callback's
    // result in the second of each pair must agree.
    void check_against_host() {
        const double value = moving_value(123);
        for (std::int32_t token : tokens_) panel_.set_variable(token, value);
        direct_->run(value);
        direct_->run(value);
        const std::vector<std::optional<double>> direct = direct_->results();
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
    std::set<std::int32_t> tokens_;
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
        cases.push_back({"load/" + gauge + "/among-100", gauge, Kind::other, benchmark::kMicrosecond,
                         [module] { return std::make_unique<LoadAmong>(module(), 99); }});
        cases.push_back({"update/host/" + gauge + "/among-100", gauge, Kind::other, benchmark::kNanosecond,
                         [module] { return std::make_unique<HostUpdateAmong>(module(), 99); }});
    }
    return cases;
}

}  // namespace

int main(int argc, char** argv) { return host::bench::bench_main("panel-bench", GAUGE_MODULE_DIR, make_cases, argc, argv); }

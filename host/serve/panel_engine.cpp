#include "host/serve/panel_engine.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <tuple>
#include <utility>

#include "host/host_error.h"
#include "host/layout.h"
#include "host/number_text.h"
#include "host/panel.h"
#include "host/panel_window.h"
#include "host/render/changed_box.h"
#include "host/render/gauge_renderer.h"
#include "host/render/png_output.h"
#include "host/render/window_renderer.h"
#include "host/serve/json.h"
#include "host/simulation_variable_table.h"
#include "platform/sim/machine/ansi_text.h"
#include "platform/sim/machine/machine.h"

namespace host::serve {
namespace {

// The base64 digits of every 12 bits, two characters an entry: three bytes
// are two lookups.
struct Base64Pairs {
    char pair[4096][2];
    Base64Pairs() {
        static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int bits = 0; bits < 4096; ++bits) {
            pair[bits][0] = digits[bits >> 6];
            pair[bits][1] = digits[bits & 63];
        }
    }
};

// Appends `bytes` in base64 to `out`, written in place.
void append_base64(const std::string& bytes, std::string& out) {
    static const Base64Pairs pairs;
    const std::size_t start = out.size();
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    char* to = out.data() + start;
    const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t at = 0;
    for (; at + 2 < bytes.size(); at += 3) {
        const std::uint32_t v = static_cast<std::uint32_t>(from[at]) << 16 | static_cast<std::uint32_t>(from[at + 1]) << 8 |
                                from[at + 2];
        std::memcpy(to, pairs.pair[v >> 12], 2);
        std::memcpy(to + 2, pairs.pair[v & 4095], 2);
        to += 4;
    }
    if (at < bytes.size()) {
        std::uint32_t v = static_cast<std::uint32_t>(from[at]) << 16;
        if (at + 1 < bytes.size()) v |= static_cast<std::uint32_t>(from[at + 1]) << 8;
        std::memcpy(to, pairs.pair[v >> 12], 2);
        to[2] = at + 1 < bytes.size() ? pairs.pair[v & 4095][0] : '=';
        to[3] = '=';
    }
}

// The data of a frame event: the box of the picture it shows, as a PNG file.
// With the picture before, the PNG holds only the pixels that changed, the
// others transparent, and the frame says "over": the page draws it over
// what it shows instead of in place of the box (png_bytes_of_changes).
std::string frame_data(const std::string& gauge, std::uint64_t seq, std::uint64_t input, const render::Image& picture,
                       const render::PixelBox& box, const render::Image* before = nullptr,
                       render::SymbolCounts* codes = nullptr) {
    std::optional<std::string> png;
    if (before) png = render::png_bytes_of_changes(picture, *before, box, codes);
    const bool over = png.has_value();
    if (!over) png = render::png_bytes(picture, box);
    std::string data = "{\"gauge\":" + json_text(gauge) + ",\"seq\":" + std::to_string(seq) + ",\"input\":" +
                       std::to_string(input) + ",\"x\":" + std::to_string(box.x) + ",\"y\":" + std::to_string(box.y) +
                       ",\"w\":" + std::to_string(box.width) + ",\"h\":" + std::to_string(box.height) +
                       (over ? ",\"over\":true" : "") + ",\"png\":\"";
    data.reserve(data.size() + (png->size() + 2) / 3 * 4 + 2);
    append_base64(*png, data);
    data += "\"}";
    return data;
}

// A frame of a changed box, whole: written from its picture (which no one
// changes any more) when a page first needs it.
class WholePicture final : public WholeFrame {
public:
    WholePicture(std::string gauge, std::uint64_t seq, std::uint64_t input, std::shared_ptr<const render::Image> picture)
        : gauge_(std::move(gauge)), seq_(seq), input_(input), picture_(std::move(picture)) {}
    const std::string& data() const override {
        std::call_once(made_, [this] {
            data_ = frame_data(gauge_, seq_, input_, *picture_, {0, 0, picture_->width(), picture_->height()});
        });
        return data_;
    }

private:
    std::string gauge_;
    std::uint64_t seq_, input_;
    std::shared_ptr<const render::Image> picture_;
    mutable std::once_flag made_;
    mutable std::string data_;
};

// An output stream whose every line goes to the bench's log.
class LogLines final : public std::streambuf {
public:
    explicit LogLines(std::function<void(const std::string&)> line) : line_(std::move(line)) {}
    ~LogLines() override { flush_line(); }

private:
    int_type overflow(int_type c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        if (c == '\n') flush_line();
        else text_ += static_cast<char>(c);
        return c;
    }
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        for (std::streamsize n = 0; n < count; ++n) overflow(traits_type::to_int_type(data[n]));
        return count;
    }
    void flush_line() {
        if (!text_.empty()) line_(text_);
        text_.clear();
    }

    std::function<void(const std::string&)> line_;
    std::string text_;
};

std::string outcome_text(const script::ScriptOutcome& outcome) {
    std::string text = std::to_string(outcome.passed) + " checks passed, " + std::to_string(outcome.failed) + " failed";
    if (outcome.error) text += "; stopped by an error: " + outcome.error_message;
    return text;
}

}  // namespace

struct PanelEngine::Live {
    GaugeSource source;
    std::string module_name;  // the file's name without its extension, as `load` names it
    std::unique_ptr<Panel> panel;
    std::unique_ptr<render::GaugeRenderer> renderer;
    bool stopped = false;  // a fault ended it
    std::uint64_t seq = 0;
    SentPictures sent;  // as the last frame showed it
    std::size_t key_events_logged = 0;
    std::vector<std::string> notes_logged;  // each note once for the gauge, whatever reloads it
};

struct PanelEngine::Window {
    std::unique_ptr<PanelWindow> window;
    std::unique_ptr<render::WindowRenderer> renderer;
    std::uint64_t seq = 0;
    SentPictures sent;
    bool stopped = false;  // a gauge of it faulted: the window is drawn no more
};

struct PanelEngine::Task {
    std::function<void()> work;
    bool taken = false, done = false, abandoned = false;
};

// The stage a script plays on: a scenario's (paced by the ticks) or the
// page's controls' (lines that run at once).
class PanelEngine::Stage final : public script::LiveStage {
public:
    Stage(PanelEngine& engine, Live* live, bool paced) : engine_(engine), live_(live), paced_(paced) {}

    Panel* bound_panel() override { return live_ ? live_->panel.get() : nullptr; }
    Panel& load(const std::string& module_name) override {
        if (!paced_) throw HostError("the page's controls load no gauge");
        if (!live_ || live_->module_name != module_name)
            throw HostError(live_ ? "the " + live_->source.id + " scenario drives " + live_->module_name + ", not " +
                                        module_name
                                  : "the page's controls load no gauge");
        if (!engine_.play_.fresh && live_->panel && !live_->stopped) return *live_->panel;
        return engine_.reload(*live_);
    }
    void pace() override {
        if (paced_) engine_.pace();
    }
    void shown(Panel&) override {
        if (live_) engine_.draw(*live_);
        engine_.listen_to_sounds();
    }
    void narrated() override {
        if (paced_) engine_.hold_for_narration();
    }

private:
    PanelEngine& engine_;
    Live* live_;
    bool paced_;
};

PanelEngine::PanelEngine(std::vector<GaugeSource> gauges, unsigned updates_per_second, std::vector<Scenario> scenarios,
                         EventStream& events, std::optional<WindowSource> window)
    : sources_(std::move(gauges)), rate_(updates_per_second), events_(events), window_source_(std::move(window)),
      scenarios_(std::move(scenarios)) {}

PanelEngine::~PanelEngine() { stop(); }

void PanelEngine::start() {
    thread_ = std::thread([this] { panel_thread(); });
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return started_ || !start_error_.empty(); });
    if (!start_error_.empty()) {
        lock.unlock();
        thread_.join();
        throw HostError(start_error_);
    }
}

void PanelEngine::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    finished_.notify_all();
    if (thread_.joinable()) thread_.join();
}

const GaugeInfo* PanelEngine::gauge(const std::string& id) const {
    for (const GaugeInfo& info : infos_)
        if (info.id == id) return &info;
    return nullptr;
}

PanelEngine::Live* PanelEngine::find(const std::string& id) {
    for (auto& live : live_)
        if (live->source.id == id) return live.get();
    return nullptr;
}

const Scenario* PanelEngine::find_scenario(const std::string& name) const {
    for (const Scenario& scenario : scenarios_)
        if (scenario.name == name) return &scenario;
    return nullptr;
}

std::vector<std::string> PanelEngine::scenario_names() const {
    std::vector<std::string> names;
    for (const Scenario& scenario : scenarios_) names.push_back(scenario.name);
    return names;
}

bool PanelEngine::run(const std::function<void()>& work, std::chrono::milliseconds wait) {
    auto task = std::make_shared<Task>();
    task->work = work;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::unique_lock lock(mutex_);
    if (stopping_) return false;
    tasks_.push_back(task);
    // Told with the lock let go, so that the panel thread woken does not
    // wait for it again.
    lock.unlock();
    work_.notify_one();
    lock.lock();
    // One wake-up when it is done: the panel thread says nothing when it
    // takes the task, so whether it did is looked at once the wait is over.
    if (!finished_.wait_until(lock, deadline, [&] { return task->done || stopping_; }) && !task->taken) {
        task->abandoned = true;
        return false;
    }
    finished_.wait(lock, [&] { return task->done || (stopping_ && !task->taken); });
    return task->done;
}

void PanelEngine::post(std::function<void()> work) {
    auto task = std::make_shared<Task>();
    task->work = std::move(work);
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        tasks_.push_back(std::move(task));
    }
    work_.notify_one();
}

void PanelEngine::load_all() {
    for (const GaugeSource& source : sources_) {
        auto live = std::make_unique<Live>();
        live->source = source;
        // Module names as `load` takes them: the file's name without its extension.
        const std::string file = source.module_path.substr(source.module_path.find_last_of('/') + 1);
        live->module_name = file.substr(0, file.find('.'));
        PanelOptions options;
        options.updates_per_second = rate_;
        live->panel = std::make_unique<Panel>(source.module_path, options);
        live->panel->start();
        for (const std::string& fault : live->panel->take_faults()) throw HostError(source.id + ": " + fault);
        live->renderer = std::make_unique<render::GaugeRenderer>(*live->panel);
        const render::GaugeSize size = live->renderer->size(live->panel->state());
        infos_.push_back({source.id, live->module_name, size.width, size.height});
        live_.push_back(std::move(live));
    }
    if (window_source_) {
        PanelOptions options;
        options.updates_per_second = rate_;
        window_ = std::make_unique<Window>();
        window_->window = std::make_unique<PanelWindow>(window_source_->config,
                                                        std::vector<std::string>{window_source_->module_folder},
                                                        window_source_->config_folder, options);
        window_->renderer = std::make_unique<render::WindowRenderer>(*window_->window);
        for (const std::string& note : window_->window->notes()) log("window", "note: " + note);
        infos_.push_back({"window", window_source_->config.section, window_->window->width(), window_->window->height()});
    }
}

Panel& PanelEngine::reload(Live& live) {
    // The simulation's variables are the aircraft's, not the gauge's: the
    // gauge loaded afresh reads them as they were.
    const std::map<std::int32_t, double> variables = live.panel ? live.panel->variables().all() : std::map<std::int32_t, double>{};
    live.renderer.reset();
    if (live.panel && live.panel->started() && !live.stopped) {
        live.panel->stop();
        collect(live);
    }
    live.panel.reset();
    PanelOptions options;
    options.updates_per_second = rate_;
    live.panel = std::make_unique<Panel>(live.source.module_path, options);
    for (const auto& [token, value] : variables) live.panel->set_variable(token, value);
    live.renderer = std::make_unique<render::GaugeRenderer>(*live.panel);
    live.stopped = false;
    live.key_events_logged = 0;
    if (recorder_.gauge() == live.source.id) recorder_.loaded();
    return *live.panel;
}

void PanelEngine::panel_thread() {
    try {
        load_all();
        for (auto& live : live_) draw(*live);
        draw_window();
    } catch (const std::exception& error) {
        std::lock_guard lock(mutex_);
        start_error_ = error.what();
        live_.clear();
        finished_.notify_all();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        started_ = true;
    }
    finished_.notify_all();

    next_tick_ = std::chrono::steady_clock::now() + std::chrono::nanoseconds(1000000000LL / rate_);
    {
        std::lock_guard lock(log_mutex_);
        ticking_ = true;
    }
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
        }
        if (play_.next) {
            const std::string name = *play_.next;
            play_.next.reset();
            play_scenario(name);
            continue;
        }
        serve_one_tick();
    }
    {
        // No batch comes after this: the log lines that waited for one go.
        std::lock_guard ticks(log_mutex_);
        ticking_ = false;
    }
    events_.wake_owed();
    std::unique_lock lock(mutex_);
    for (const auto& task : tasks_) task->abandoned = true;
    tasks_.clear();
    finished_.notify_all();
    lock.unlock();
    // The gauges end on the thread that ran them.
    for (auto& live : live_) {
        if (live->stopped || !live->panel->started() || live->panel->stopped()) continue;
        try {
            live->panel->stop();
            for (const std::string& fault : live->panel->take_faults()) log(live->source.id, "fault at kill: " + fault);
        } catch (const std::exception& error) {
            log(live->source.id, std::string("kill refused: ") + error.what());
        }
    }
    for (auto& live : live_) {
        live->renderer.reset();
        live->panel.reset();
    }
    if (window_) {
        window_->renderer.reset();
        for (PlacedGauge& placed : window_->window->gauges())
            if (placed.panel && placed.panel->started() && !placed.panel->module_fault()) placed.panel->stop();
        window_.reset();
    }
}

void PanelEngine::serve_one_tick() {
    const auto period = std::chrono::nanoseconds(1000000000LL / rate_);
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        work_.wait_until(lock, next_tick_, [&] { return stopping_ || !tasks_.empty(); });
        while (!tasks_.empty() && !stopping_) {
            std::shared_ptr<Task> task = tasks_.front();
            tasks_.pop_front();
            if (task->abandoned) continue;
            task->taken = true;
            lock.unlock();
            task->work();
            listen_to_sounds();
            lock.lock();
            task->done = true;
            // Told with the lock let go: the caller woken takes it at once.
            lock.unlock();
            finished_.notify_all();
            lock.lock();
        }
        if (stopping_) return;
        const auto now = std::chrono::steady_clock::now();
        if (now < next_tick_) continue;
        lock.unlock();
        tick();
        lock.lock();
        next_tick_ += period;
        if (next_tick_ < now) next_tick_ = now + period;  // far behind (a modal window held the thread): no catching up
        return;
    }
}

void PanelEngine::tick() {
    // What the gauges' updates publish goes to the pages together.
    const EventStream::Batch batch(events_);
    // The scenario running unpaused takes its gauge's updates; a paused one
    // leaves the gauge to tick as the others do.
    const bool driving = play_.running && !play_.paused;
    for (auto& live : live_)
        if (!driving || live->source.id != play_.name) update(*live);
    update_window();
    if (driving) play_.credit += play_.speed;
    listen_to_sounds();
}

void PanelEngine::pace() {
    for (;;) {
        end_if_interrupted();
        if (play_.step) {
            play_.step = false;
            return;
        }
        if (!play_.paused && play_.credit >= 1.0) {
            play_.credit -= 1.0;
            return;
        }
        serve_one_tick();
    }
}

void PanelEngine::end_if_interrupted() {
    bool stopping = false;
    {
        std::lock_guard lock(mutex_);
        stopping = stopping_;
    }
    if (stopping || play_.interrupt) throw script::ScriptInterrupted{};
}

void PanelEngine::hold_for_narration() {
    // 1.5 s at speed 1, less at higher speeds; the scenario's gauge waits
    // meanwhile, and what the ticks granted it is not run later in a rush.
    const auto ticks = static_cast<unsigned>(std::lround(1.5 * rate_ / play_.speed));
    for (unsigned tick = 0; tick < ticks; ++tick) {
        end_if_interrupted();
        if (play_.step) break;
        serve_one_tick();
    }
    play_.credit = 0;
}

void PanelEngine::play_scenario(const std::string& name) {
    const Scenario* scenario = find_scenario(name);
    Live* live = find(name);
    if (!scenario || !live) return;
    if (recorder_.gauge() == name)
        recorder_.line("# the " + name + " scenario was played here; this recording does not hold its lines");
    play_.name = name;
    play_.running = true;
    play_.interrupt = false;
    play_.credit = 0;
    log(name, "scenario " + name + " starts from its first line" +
                  (play_.paused ? std::string(", paused") : ", at speed " + number_text(play_.speed)));
    Stage stage(*this, live, true);
    script::ScriptOptions options;
    options.updates_per_second = rate_;
    options.stage = &stage;
    script::ScriptOutcome outcome;
    {
        LogLines out_lines([&](const std::string& line) { log(name, line); });
        LogLines error_lines([&](const std::string& line) { log(name, line); });
        std::ostream out(&out_lines), errors(&error_lines);
        script::ScriptRunner runner(out, errors, options);
        outcome = runner.run(scenario->text, scenario->file_name);
    }
    // A button the scenario held stays down no longer; what the gauge did
    // meanwhile is taken as the engine takes it.
    if (live->panel) live->panel->release();
    collect(*live);
    draw(*live);
    play_.running = false;
    play_.step = false;
    if (outcome.interrupted) log(name, "scenario " + name + " ended before its end");
    else log(name, "scenario " + name + " finished: " + outcome_text(outcome));
    std::lock_guard lock(outcomes_mutex_);
    for (auto& [kept, last] : outcomes_)
        if (kept == name) {
            last = std::move(outcome);
            return;
        }
    outcomes_.emplace_back(name, std::move(outcome));
}

std::optional<script::ScriptOutcome> PanelEngine::scenario_outcome(const std::string& name) const {
    std::lock_guard lock(outcomes_mutex_);
    for (const auto& [kept, last] : outcomes_)
        if (kept == name) return last;
    return std::nullopt;
}

void PanelEngine::scenario(const std::string& action, const std::string& name, std::optional<double> speed,
                           bool fresh) {
    if (speed) play_.speed = *speed;
    const bool at_hand = play_.running && play_.name == name;
    if (action == "pause") {
        if (play_.running) {
            play_.paused = true;
            log(play_.name, "scenario " + play_.name + " paused");
        }
        return;
    }
    if (at_hand) {
        if (action == "play") {
            play_.paused = false;
            log(name, "scenario " + name + " plays at speed " + number_text(play_.speed));
        } else {
            play_.paused = true;
            play_.step = true;
        }
        return;
    }
    // Another scenario, or this one again from its start: the one running
    // ends where it stands, and the new one starts from the panel loop.
    if (play_.running) play_.interrupt = true;
    play_.next = name;
    play_.fresh = fresh;
    play_.paused = action == "step";
    play_.step = action == "step";
}

std::optional<std::string> PanelEngine::command(const std::string& gauge, const std::string& lines) {
    Live* live = gauge.empty() ? nullptr : find(gauge);
    if (!gauge.empty() && !live) return "there is no gauge \"" + gauge + "\"";
    Stage stage(*this, live, false);
    script::ScriptOptions options;
    options.updates_per_second = rate_;
    options.stage = &stage;
    const std::string log_as = gauge.empty() ? "radio" : gauge;
    LogLines out_lines([&](const std::string& line) { log(log_as, line); });
    std::ostringstream errors;
    std::ostream out(&out_lines);
    script::ScriptRunner runner(out, errors, options);
    std::string text = lines;
    std::replace(text.begin(), text.end(), ';', '\n');
    {
        std::istringstream each(text);
        for (std::string line; std::getline(each, line);) {
            const std::size_t first = line.find_first_not_of(" \t");
            if (first != std::string::npos) record(gauge, line.substr(first));
        }
    }
    const script::ScriptOutcome outcome = runner.run(text, "the page");
    if (live) collect(*live);
    if (outcome.error) return outcome.error_text;
    return std::nullopt;
}

void PanelEngine::record(const std::string& gauge, const std::string& line) {
    const std::string recorded = recorder_.gauge();
    if (recorded.empty() || (!gauge.empty() && gauge != recorded)) return;
    Live* live = find(recorded);
    if (live && live->panel && live->panel->started()) recorder_.step(live->panel->updates(), live->panel->state());
    recorder_.line(line);
}

void PanelEngine::start_recording(const std::string& gauge) {
    Live* live = find(gauge);
    if (!live) return;
    if (recorder_.recording()) stop_recording();
    restart(gauge);
    // The machine's devices and the gauge's variables as they are now.
    std::vector<std::string> devices;
    const winsim::Machine& machine = winsim::Machine::instance();
    const winsim::CdDriveState drive = machine.cd_drive();
    if (!drive.installed) {
        devices.push_back("cd-drive none");
    } else if (drive.tracks.empty()) {
        devices.push_back("cd-drive empty");
    } else if (!drive.tracks.front().audio) {
        devices.push_back("cd-drive data");
    } else {
        std::string disc = "cd-disc";
        for (const winsim::CdTrack& track : drive.tracks) disc += " " + seconds_text(track.milliseconds / 1000.0);
        devices.push_back(disc);
    }
    if (drive.installed && drive.door_open) devices.push_back("cd-door open");
    const winsim::MixerState mixer = machine.mixer();
    switch (mixer.setup.kind) {
    case winsim::MixerKind::none: devices.push_back("mixer none"); break;
    case winsim::MixerKind::no_cd_line: devices.push_back("mixer no-cd-line"); break;
    case winsim::MixerKind::no_cd_volume: devices.push_back("mixer no-volume"); break;
    case winsim::MixerKind::cd_volume:
        devices.push_back("mixer volume " + std::to_string(mixer.setup.minimum) + " " +
                          std::to_string(mixer.setup.maximum) + " " +
                          std::to_string(mixer.cd_volume.empty() ? mixer.setup.value : mixer.cd_volume.front()));
        break;
    }
    std::vector<std::string> variables;
    for (const SimulationVariable& variable : simulation_variable_table().variables())
        if (std::find(variable.gauges.begin(), variable.gauges.end(), live->module_name) != variable.gauges.end())
            variables.push_back("set " + variable.name + " " + format_number(live->panel->variables().get(variable.token)));
    recorder_.begin(gauge, live->module_name, devices, variables);
    log(gauge, "recording what is done to the " + gauge + " gauge, which was started afresh");
}

std::string PanelEngine::stop_recording() {
    const std::string gauge = recorder_.gauge();
    if (gauge.empty()) return {};
    Live* live = find(gauge);
    if (live && live->panel && live->panel->started()) recorder_.step(live->panel->updates(), live->panel->state());
    log(gauge, "recording of the " + gauge + " gauge ended");
    return recorder_.end();
}

void PanelEngine::restart(const std::string& gauge) {
    Live* live = find(gauge);
    if (!live) return;
    // A scenario driving the gauge ends where it stands: the gauge it drove is gone.
    if (play_.running && play_.name == gauge) play_.interrupt = true;
    record(gauge, "load " + live->module_name);
    reload(*live);
    record(gauge, "start");
    guarded(*live, "install", [&] { live->panel->start(); });
    log(gauge, "the " + gauge + " gauge was started afresh (unloaded, loaded and installed, as for a new flight)");
    draw(*live);
}

const Panel* PanelEngine::panel_of(const std::string& gauge) {
    Live* live = find(gauge);
    return live && live->panel && !live->stopped ? live->panel.get() : nullptr;
}

std::optional<double> PanelEngine::variable(const std::string& module_name, std::int32_t token) {
    for (auto& live : live_)
        if (live->module_name == module_name && live->panel) return live->panel->variables().get(token);
    return std::nullopt;
}

bool PanelEngine::guarded(Live& live, const char* what, const std::function<void()>& operation) {
    if (live.stopped) return false;
    try {
        operation();
    } catch (const std::exception& error) {
        log(live.source.id, std::string(what) + " refused: " + error.what());
    }
    collect(live);
    return !live.stopped;
}

void PanelEngine::collect(Live& live) {
    for (const std::string& fault : live.panel->take_faults()) log(live.source.id, "fault: " + fault);
    for (const std::string& note : live.panel->take_notes()) {
        if (std::find(live.notes_logged.begin(), live.notes_logged.end(), note) != live.notes_logged.end()) continue;
        live.notes_logged.push_back(note);
        log(live.source.id, "note: " + note);
    }
    const std::vector<KeyEvent>& keys = live.panel->key_events();
    for (; live.key_events_logged < keys.size(); ++live.key_events_logged) {
        const KeyEvent& key = keys[live.key_events_logged];
        char text[64];
        std::snprintf(text, sizeof text, "key event 0x%X, value %u", static_cast<unsigned>(key.event_id),
                      static_cast<unsigned>(key.value));
        log(live.source.id, text);
    }
    if (live.panel->module_fault() && !live.stopped) {
        live.stopped = true;
        live.panel->release();
        log(live.source.id, "the gauge has stopped after a module fault; the others go on");
    }
}

bool PanelEngine::draw(Live& live) {
    if (live.stopped) return false;
    render::Image image = live.renderer->render();
    // Nothing the gauge shows moved: the picture is the last one.
    if (!live.renderer->drew_last() && live.sent.last) return false;
    return publish_frame(live.source.id, image, live.seq, live.sent);
}

bool PanelEngine::publish_frame(const std::string& gauge, render::Image& image, std::uint64_t& seq,
                                SentPictures& sent) {
    cairo_surface_flush(image.surface());
    render::PixelBox box{0, 0, image.width(), image.height()};
    const std::shared_ptr<const render::Image>& last_picture = sent.last;
    const bool same_size =
        last_picture && last_picture->width() == image.width() && last_picture->height() == image.height();
    if (same_size) {
        const std::optional<render::PixelBox> changed = render::changed_box(image, *last_picture);
        if (!changed) return false;
        box = *changed;
    }
    // The picture itself is kept: a renderer draws the next frame into
    // another (GaugeRenderer keeps two), so that this one never changes.
    std::shared_ptr<const render::Image> kept = std::make_shared<const render::Image>(std::move(image));
    ++seq;
    StreamEvent frame{"frame", frame_data(gauge, seq, applied_, *kept, box, same_size ? last_picture.get() : nullptr, &sent.codes),
                      gauge};
    if (same_size) frame.whole = std::make_shared<WholePicture>(gauge, seq, applied_, kept);
    sent.last = std::move(kept);
    events_.publish(frame);
    return true;
}

void PanelEngine::update_window() {
    if (!window_ || window_->stopped) return;
    try {
        window_->window->update();
    } catch (const std::exception& error) {
        log("window", std::string("update refused: ") + error.what());
    }
    for (PlacedGauge& placed : window_->window->gauges()) {
        for (const std::string& fault : placed.panel->take_faults()) log("window", placed.line.key + ": fault: " + fault);
        if (placed.panel->module_fault() && !window_->stopped) {
            window_->stopped = true;
            log("window", "the window has stopped after a fault of its gauge " + placed.line.key);
        }
    }
    draw_window();
}

void PanelEngine::draw_window() {
    if (!window_ || window_->stopped) return;
    render::Image image = window_->renderer->render();
    publish_frame("window", image, window_->seq, window_->sent);
}

void PanelEngine::confirm_input(Live& live) {
    events_.publish({"input",
                     "{\"gauge\":" + json_text(live.source.id) + ",\"input\":" + std::to_string(applied_) + "}",
                     {}});
}

void PanelEngine::listen_to_sounds() {
    auto sound_event = [](const SoundNote& note, const std::string& action) -> StreamEvent {
        return {"sound",
                "{\"gauge\":\"radio\",\"id\":" + json_text(note.id) + ",\"kind\":" + json_text(note.kind) +
                    ",\"url\":" + json_text("/api/sound/" + note.id) + ",\"volume\":" + json_number(note.volume) +
                    ",\"action\":" + json_text(action) + ",\"loop\":" + (note.loop ? "true" : "false") + "}",
                {}};
    };
    sounds_.look([&](const SoundNote& note) {
        events_.publish(sound_event(note, note.action));
        // A page that comes later gets the sounds in progress: a looped
        // sound (a file, a CD track) as a play at its present volume.
        if (note.action == "stop") events_.sound_ended(note.id);
        else if (note.loop) events_.sound_playing(note.id, sound_event(note, "play"), note.action == "play");
        if (note.action != "volume") log("radio", "sound " + note.action + ": " + note.id);
    });
}

void PanelEngine::log(const std::string& gauge, const std::string& text) {
    const StreamEvent line{"log", "{\"gauge\":" + json_text(gauge) + ",\"text\":" + json_text(text) + "}", {}};
    // While the gauges tick at least every few milliseconds, a log line goes
    // with the frames of the next tick, at the same wake of a page's sender
    // (a request's line and the frame it changed), instead of one of its own.
    std::lock_guard lock(log_mutex_);
    const bool soon = ticking_ && std::chrono::nanoseconds(1000000000LL / rate_) <= longest_log_wait;
    events_.publish(line, soon ? EventStream::Wake::with_next_batch : EventStream::Wake::now);
}

void PanelEngine::update(Live& live) {
    guarded(live, "update", [&] { live.panel->update(); });
    draw(live);
}

void PanelEngine::mouse(const std::string& gauge, std::int32_t x, std::int32_t y, bool right, bool down,
                        std::uint64_t input) {
    // The panel window takes a click at a window point for the gauge on top
    // there, as the simulator's panel does.
    if (gauge == "window" && window_) {
        applied_ = std::max(applied_, input);
        if (down && !window_->stopped) {
            try {
                const WindowClick click = window_->window->click(x, y, right ? layout::mouse::right_button
                                                                             : layout::mouse::left_button);
                if (click.gauge && click.result.handled)
                    log("window", click.gauge->line.key + " took the click at (" + std::to_string(x) + ", " +
                                      std::to_string(y) + "), its (" + std::to_string(click.gauge_x) + ", " +
                                      std::to_string(click.gauge_y) + ")");
            } catch (const std::exception& error) {
                log("window", std::string("click refused: ") + error.what());
            }
            update_window();
        }
        events_.publish({"input", "{\"gauge\":\"window\",\"input\":" + std::to_string(applied_) + "}", {}});
        return;
    }
    Live* live = find(gauge);
    if (!live) return;
    applied_ = std::max(applied_, input);
    if (!down) {
        record(gauge, "release");
        live->panel->release();
        if (!draw(*live)) confirm_input(*live);
        return;
    }
    record(gauge, "press " + std::to_string(x) + " " + std::to_string(y) + (right ? " right" : ""));
    guarded(*live, "click", [&] {
        const ClickResult result = live->panel->press(x, y, right);
        if (result.handled)
            log(gauge, std::string(right ? "right" : "left") + " click (" + std::to_string(x) + ", " + std::to_string(y) +
                           "): rectangle " + std::to_string(result.rectangle));
    });
    // What the click changed shows at once, not at the next tick.
    guarded(*live, "update", [&] { live->panel->update(); });
    if (!draw(*live)) confirm_input(*live);
}

HoverAnswer PanelEngine::hover(const std::string& gauge, std::int32_t x, std::int32_t y) {
    HoverAnswer answer{std::nullopt, "none"};
    Live* live = find(gauge);
    if (!live) return answer;
    guarded(*live, "tooltip", [&] {
        // The gauge's text is in the ANSI code page; the page reads UTF-8.
        if (std::optional<std::string> text = live->panel->tooltip(x, y)) answer.tooltip = winsim::ansi_to_utf8(*text);
        if (std::optional<MouseRecord> record = live->panel->rectangle_at(x, y)) {
            const char* name = cursor_name(record->cursor);
            answer.cursor = name ? name : "none";
        }
    });
    return answer;
}

void PanelEngine::reinstall(const std::string& gauge, const std::string& why) {
    Live* live = find(gauge);
    if (!live) return;
    if (live->stopped) {
        log(gauge, "the " + gauge + " was not re-installed " + why + ": it has stopped after a module fault");
        return;
    }
    record(gauge, "stop");
    record(gauge, "start");
    // A kill the module faulted in leaves nothing to install again.
    if (guarded(*live, "kill", [&] { live->panel->stop(); }) && guarded(*live, "install", [&] { live->panel->start(); }))
        log(gauge, "the " + gauge + " was re-installed (stopped and started, as a reload of the panel) " + why);
    draw(*live);
}

}  // namespace host::serve

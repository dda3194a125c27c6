// The live panel: the three gauges as host::Panels on one panel thread,
// updated at the panel rate. Every request from the HTTP threads is handed
// to that thread (run()) so that module calls happen on one thread, one at a
// time, as in the simulator. After each update a gauge is drawn and its
// frame published when the picture changed; a mouse press is applied,
// updated and drawn at once rather than at the next tick, and a press or
// release that left the picture as it was is confirmed by an `input` event
// instead. A module fault is logged and that gauge stops; the others go on.
//
// Scenarios are played by the script runner, as `panel-host` plays them,
// on the bench's gauges: the engine is the runner's live stage, and each
// update of the scenario waits for the engine's tick (at speed S, S of them
// a tick) while the other gauges and the page's requests go on. The page's
// device and variable controls are script lines run the same way.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/abi.h"
#include "host/render/fast_deflate.h"
#include "host/panel_config.h"
#include "host/serve/event_stream.h"
#include "host/serve/recorder.h"
#include "host/script/script_runner.h"
#include "host/serve/sound_capture.h"

namespace host {
class Panel;
}

namespace host::render {
class Image;
}  // namespace host::render

namespace host::serve {

struct GaugeSource {
    std::string id;           // wind, wayfix, radio
    std::string module_path;  // the module file
};

// A window of a panel configuration the bench shows beside its gauges, as
// one picture (gauge id "window"): its gauges' modules copied into
// `module_folder`, so that they run apart from the bench's own.
struct WindowSource {
    PanelWindowConfig config;
    std::string module_folder;
    std::string config_folder;  // where the window's background file is looked for
};

struct GaugeInfo {
    std::string id, name;
    int width = 0, height = 0;
};

// A scenario the bench plays: the gauge it drives (wind, wayfix, radio), its
// script, and the file it is named by, whose folder holds the files its
// lines copy.
struct Scenario {
    std::string name;
    std::string text;
    std::string file_name;
};

struct HoverAnswer {
    std::optional<std::string> tooltip;
    std::string cursor;  // none, uparrow, downarrow, hand
};

class PanelEngine final {
public:
    PanelEngine(std::vector<GaugeSource> gauges, unsigned updates_per_second, std::vector<Scenario> scenarios,
                EventStream& events, std::optional<WindowSource> window = std::nullopt);
    ~PanelEngine();
    PanelEngine(const PanelEngine&) = delete;
    PanelEngine& operator=(const PanelEngine&) = delete;

    // Loads and starts the gauges on the panel thread and begins ticking;
    // throws HostError when a gauge cannot be loaded.
    void start();
    // Stops ticking and kills the gauges.
    void stop();

    const std::vector<GaugeInfo>& gauges() const { return infos_; }
    const GaugeInfo* gauge(const std::string& id) const;
    std::vector<std::string> scenario_names() const;
    bool has_scenario(const std::string& name) const { return find_scenario(name) != nullptr; }
    SoundCapture& sounds() { return sounds_; }

    // Runs `task` on the panel thread and waits for it. False, with the
    // task not run, when the panel thread did not take it within `wait`
    // (a modal window holds it).
    bool run(const std::function<void()>& task, std::chrono::milliseconds wait = std::chrono::milliseconds(3000));
    // Hands `task` to the panel thread without waiting for it; it runs after
    // the tasks before it (once a modal window that holds the thread closes).
    void post(std::function<void()> task);

    // -- what the tasks do, on the panel thread
    // The next input number, given to a mouse request as it is accepted.
    std::uint64_t next_input() { return ++inputs_; }
    void mouse(const std::string& gauge, std::int32_t x, std::int32_t y, bool right, bool down, std::uint64_t input);
    HoverAnswer hover(const std::string& gauge, std::int32_t x, std::int32_t y);
    // Runs script lines (`;` between them) on `gauge` (or on no gauge, for
    // the machine's devices) as a scenario's lines run; the page's controls
    // send theirs through it. The error that stopped them, or nothing.
    std::optional<std::string> command(const std::string& gauge, const std::string& lines);
    // play, pause or step a scenario. Playing another scenario than the one
    // at hand, or one that has ended, starts it from its first line; its
    // `load` line starts the gauge afresh, or, with `fresh` false, takes the
    // gauge as the person left it.
    void scenario(const std::string& action, const std::string& name, std::optional<double> speed, bool fresh = true);
    // Starts the gauge afresh, as a new flight: kill, unload, load, install.
    void restart(const std::string& gauge);
    // Records what the person does to `gauge` from now on, starting it
    // afresh; a recording of another gauge ends. Ends a recording and gives
    // its script; the script so far.
    void start_recording(const std::string& gauge);
    std::string stop_recording();
    std::string recording_text() const { return recorder_.text(); }
    const std::string recording_gauge() const { return recorder_.gauge(); }
    // The gauge's panel as it stands, for a task to look at; null for none.
    const Panel* panel_of(const std::string& gauge);
    // A modal window's answer from the page, for the recording (any thread).
    void record_answer(const std::string& line) { recorder_.answer(line); }
    // The value of a simulation variable as the panel of the gauge that
    // `module_name` loads holds it; nothing when no gauge loads it.
    std::optional<double> variable(const std::string& module_name, std::int32_t token);
    // What the last run of a scenario found, once it has ended.
    std::optional<script::ScriptOutcome> scenario_outcome(const std::string& name) const;
    // Kills the gauge and installs it again, as a reload of the panel does,
    // and logs that it did and `why`.
    void reinstall(const std::string& gauge, const std::string& why);

    // A log line to every page (any thread), at the end of the next tick
    // when that is at most longest_log_wait away, else at once.
    void log(const std::string& gauge, const std::string& text);
    static constexpr std::chrono::milliseconds longest_log_wait{5};

private:
    struct Live;
    struct Task;
    struct Window;
    class Stage;
    struct Play {
        std::string name;                // the scenario at hand, or empty
        bool running = false;            // its runner is on the panel thread's stack
        bool paused = false;
        bool step = false;               // one update, then paused
        bool interrupt = false;          // end the run where it stands
        bool fresh = true;               // its load starts the gauge afresh
        std::optional<std::string> next; // the scenario to start from its first line
        double speed = 1.0;
        double credit = 0.0;             // updates the ticks have granted the scenario
    };

    void panel_thread();
    // Runs the page's tasks until the next tick is due (or the engine stops);
    // then, when it is due, ticks the gauges a scenario does not drive and
    // grants the scenario its updates. Re-entered from a scenario's pace.
    void serve_one_tick();
    void tick();
    void play_scenario(const std::string& name);
    // The scenario's stage: waits for the update's time, serving meanwhile.
    void pace();
    // After a narrated line of a scenario: holds it for the person to read.
    void hold_for_narration();
    // Ends the running scenario's script (ScriptInterrupted) when the engine
    // stops or another scenario was asked for.
    void end_if_interrupted();
    // What the last frame of a gauge showed: the picture the renderer gave,
    // which it draws into no more while it is held here (or by a page's
    // whole frame made from it).
    struct SentPictures {
        std::shared_ptr<const render::Image> last;
        // The symbols of the last frame of changes, whose codes the next
        // one is written with.
        render::SymbolCounts codes;
    };
    // Sends `image` of `gauge` as a frame when it differs from the last one
    // sent (the changed box; the whole picture for a page that needs it),
    // and then keeps it.
    bool publish_frame(const std::string& gauge, render::Image& image, std::uint64_t& seq, SentPictures& sent);
    // Loads the gauge afresh, as `load` in a script does.
    Panel& reload(Live& live);
    const Scenario* find_scenario(const std::string& name) const;
    void load_all();
    Live* find(const std::string& id);
    // Runs a module operation of one gauge; a fault stops the gauge.
    bool guarded(Live& live, const char* what, const std::function<void()>& operation);
    void collect(Live& live);
    // Draws the gauge; true when its picture changed and went out as a frame.
    bool draw(Live& live);
    // Tells the pages that the inputs up to the last applied one are drawn,
    // when the picture they left stayed as it was.
    void confirm_input(Live& live);
    void listen_to_sounds();
    void update(Live& live);
    // A line of what the person did to `gauge` (empty: to the machine), for
    // the recording: after the updates and what the gauge showed since the
    // last one.
    void record(const std::string& gauge, const std::string& line);

    std::vector<GaugeSource> sources_;
    unsigned rate_;
    EventStream& events_;
    std::vector<GaugeInfo> infos_;
    std::vector<std::unique_ptr<Live>> live_;
    std::optional<WindowSource> window_source_;
    std::unique_ptr<Window> window_;
    void update_window();
    void draw_window();
    std::vector<Scenario> scenarios_;
    Play play_;
    std::vector<std::pair<std::string, script::ScriptOutcome>> outcomes_;  // panel thread
    mutable std::mutex outcomes_mutex_;
    SoundCapture sounds_;
    Recorder recorder_;
    std::chrono::steady_clock::time_point next_tick_;

    std::mutex mutex_;
    std::condition_variable work_;      // the panel thread waits: a task, or stopping
    std::condition_variable finished_;  // the callers wait: their task done, the start, stopping
    std::deque<std::shared_ptr<Task>> tasks_;
    bool stopping_ = false;
    bool started_ = false;
    std::string start_error_;
    std::thread thread_;
    std::mutex log_mutex_;
    bool ticking_ = false;  // the panel thread's ticks go on: a log line may wait for the next
    std::atomic<std::uint64_t> inputs_{0};
    std::uint64_t applied_ = 0;  // panel thread: the highest input applied
};

}  // namespace host::serve

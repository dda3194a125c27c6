#include "host/serve/panel_engine.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/host_error.h"
#include "host/panel.h"
#include "host/render/gauge_renderer.h"
#include "host/serve/json.h"
#include "host/serve/radio_devices.h"
#include "platform/sim/machine/ansi_text.h"

namespace host::serve {
namespace {

constexpr Word left_click = 0x20000000;
constexpr Word right_click = 0x80000000;
constexpr Word repeat_click = 0x00200000;

const char* cursor_name(std::int32_t cursor) {
    switch (cursor) {
    case 1: return "uparrow";
    case 2: return "downarrow";
    case 5: return "hand";
    default: return "none";
    }
}

std::string base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t at = 0;
    for (; at + 2 < bytes.size(); at += 3) {
        const auto v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) << 16 |
                                                  static_cast<unsigned char>(bytes[at + 1]) << 8 |
                                                  static_cast<unsigned char>(bytes[at + 2]));
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    if (at < bytes.size()) {
        std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) << 16);
        if (at + 1 < bytes.size()) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1]) << 8);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += at + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

cairo_status_t append_png(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// FNV-1a over the picture's rows: a frame goes out only when this changes.
std::uint64_t pixels_hash(const render::Image& image) {
    cairo_surface_t* surface = image.surface();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    const auto row = static_cast<std::size_t>(image.width()) * 4;
    std::uint64_t hash = 1469598103934665603ULL;
    for (int y = 0; y < image.height(); ++y)
        for (std::size_t k = 0; k < row; ++k) hash = (hash ^ data[static_cast<std::size_t>(y) * stride + k]) * 1099511628211ULL;
    return hash;
}

}  // namespace

struct PanelEngine::Live {
    GaugeSource source;
    std::unique_ptr<Panel> panel;
    std::unique_ptr<render::GaugeRenderer> renderer;
    bool stopped = false;  // a fault ended it
    bool held = false;
    std::int32_t held_x = 0, held_y = 0;
    std::uint64_t seq = 0;
    std::optional<std::uint64_t> last_hash;
    std::size_t key_events_logged = 0;
};

struct PanelEngine::Task {
    std::function<void()> work;
    bool taken = false, done = false, abandoned = false;
};

PanelEngine::PanelEngine(std::vector<GaugeSource> gauges, unsigned updates_per_second, std::vector<Scenario> scenarios,
                         EventStream& events)
    : sources_(std::move(gauges)), rate_(updates_per_second), events_(events), player_(std::move(scenarios), updates_per_second) {}

PanelEngine::~PanelEngine() { stop(); }

void PanelEngine::start() {
    thread_ = std::thread([this] { panel_thread(); });
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return started_ || !start_error_.empty(); });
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
    wake_.notify_all();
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

bool PanelEngine::run(const std::function<void()>& work, std::chrono::milliseconds wait) {
    auto task = std::make_shared<Task>();
    task->work = work;
    std::unique_lock lock(mutex_);
    if (stopping_) return false;
    tasks_.push_back(task);
    wake_.notify_all();
    if (!wake_.wait_for(lock, wait, [&] { return task->taken || stopping_; })) {
        task->abandoned = true;
        return false;
    }
    wake_.wait(lock, [&] { return task->done || (stopping_ && !task->taken); });
    return task->done;
}

void PanelEngine::post(std::function<void()> work) {
    auto task = std::make_shared<Task>();
    task->work = std::move(work);
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    tasks_.push_back(std::move(task));
    wake_.notify_all();
}

void PanelEngine::load_all() {
    for (const GaugeSource& source : sources_) {
        auto live = std::make_unique<Live>();
        live->source = source;
        PanelOptions options;
        options.updates_per_second = rate_;
        live->panel = std::make_unique<Panel>(source.module_path, options);
        live->panel->start();
        for (const std::string& fault : live->panel->take_faults()) throw HostError(source.id + ": " + fault);
        live->renderer = std::make_unique<render::GaugeRenderer>(*live->panel);
        const render::GaugeSize size = live->renderer->size(live->panel->state());
        // Module names as the other commands use them: the file's name without its extension.
        std::string name = source.module_path.substr(source.module_path.find_last_of('/') + 1);
        infos_.push_back({source.id, name.substr(0, name.find('.')), size.width, size.height});
        live_.push_back(std::move(live));
    }
}

void PanelEngine::panel_thread() {
    try {
        load_all();
        for (auto& live : live_) draw(*live);
    } catch (const std::exception& error) {
        std::lock_guard lock(mutex_);
        start_error_ = error.what();
        live_.clear();
        wake_.notify_all();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        started_ = true;
    }
    wake_.notify_all();

    const auto period = std::chrono::nanoseconds(1000000000LL / rate_);
    auto next_tick = std::chrono::steady_clock::now() + period;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_until(lock, next_tick, [&] { return stopping_ || !tasks_.empty(); });
        while (!tasks_.empty() && !stopping_) {
            std::shared_ptr<Task> task = tasks_.front();
            tasks_.pop_front();
            if (task->abandoned) continue;
            task->taken = true;
            wake_.notify_all();
            lock.unlock();
            task->work();
            listen_to_sounds();
            lock.lock();
            task->done = true;
            wake_.notify_all();
        }
        if (stopping_) break;
        const auto now = std::chrono::steady_clock::now();
        if (now < next_tick) continue;
        lock.unlock();
        tick();
        lock.lock();
        next_tick += period;
        if (next_tick < now) next_tick = now + period;  // far behind (a modal window held the thread): no catching up
    }
    for (const auto& task : tasks_) task->abandoned = true;
    tasks_.clear();
    wake_.notify_all();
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
}

void PanelEngine::tick() {
    for (auto& live : live_)
        if (player_.playing() != live->source.id) update(live->source.id);
    player_.tick(*this);
    listen_to_sounds();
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
    for (const std::string& note : live.panel->take_notes()) log(live.source.id, "note: " + note);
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
        live.held = false;
        log(live.source.id, "the gauge has stopped after a module fault; the others go on");
    }
}

bool PanelEngine::draw(Live& live) {
    if (live.stopped) return false;
    render::Image image = live.renderer->render();
    const std::uint64_t hash = pixels_hash(image);
    if (live.last_hash && *live.last_hash == hash) return false;
    live.last_hash = hash;
    std::string png;
    cairo_surface_write_to_png_stream(image.surface(), append_png, &png);
    ++live.seq;
    events_.publish({"frame",
                     "{\"gauge\":" + json_text(live.source.id) + ",\"seq\":" + std::to_string(live.seq) +
                         ",\"input\":" + std::to_string(applied_) + ",\"png\":\"" + base64(png) + "\"}",
                     live.source.id});
    return true;
}

void PanelEngine::confirm_input(Live& live) {
    events_.publish({"input",
                     "{\"gauge\":" + json_text(live.source.id) + ",\"input\":" + std::to_string(applied_) + "}",
                     {}});
}

void PanelEngine::listen_to_sounds() {
    sounds_.look([&](const SoundNote& note) {
        events_.publish({"sound",
                         "{\"gauge\":\"radio\",\"id\":" + json_text(note.id) + ",\"kind\":" + json_text(note.kind) +
                             ",\"url\":" + json_text("/api/sound/" + note.id) + ",\"volume\":" +
                             json_number(note.volume) + ",\"action\":" + json_text(note.action) +
                             ",\"loop\":" + (note.loop ? "true" : "false") + "}",
                         {}});
        log("radio", "sound " + note.action + ": " + note.id);
    });
}

void PanelEngine::log(const std::string& gauge, const std::string& text) {
    events_.publish({"log", "{\"gauge\":" + json_text(gauge) + ",\"text\":" + json_text(text) + "}", {}});
}

bool PanelEngine::update(const std::string& gauge) {
    Live* live = find(gauge);
    if (!live) return false;
    const bool alive = guarded(*live, "update", [&] {
        live->panel->update();
        if (live->held) live->panel->click(live->held_x, live->held_y, repeat_click);
    });
    draw(*live);
    return alive;
}

void PanelEngine::click(const std::string& gauge, std::int32_t x, std::int32_t y, Word flags) {
    Live* live = find(gauge);
    if (!live) return;
    guarded(*live, "click", [&] { live->panel->click(x, y, flags); });
}

void PanelEngine::set_variable(const std::string& gauge, std::int32_t token, double value) {
    if (Live* live = find(gauge)) live->panel->set_variable(token, value);
}

void PanelEngine::mouse(const std::string& gauge, std::int32_t x, std::int32_t y, bool right, bool down,
                        std::uint64_t input) {
    Live* live = find(gauge);
    if (!live) return;
    applied_ = std::max(applied_, input);
    if (!down) {
        live->held = false;
        if (!draw(*live)) confirm_input(*live);
        return;
    }
    live->held = false;
    const bool alive = guarded(*live, "click", [&] {
        const ClickResult result = live->panel->click(x, y, right ? right_click : left_click);
        if (result.handled)
            log(gauge, std::string(right ? "right" : "left") + " click (" + std::to_string(x) + ", " + std::to_string(y) +
                           "): rectangle " + std::to_string(result.rectangle));
    });
    // A held left button repeats after each update until it is let go.
    if (alive && !right) {
        live->held = true;
        live->held_x = x;
        live->held_y = y;
    }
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
        if (std::optional<MouseRecord> record = live->panel->rectangle_at(x, y)) answer.cursor = cursor_name(record->cursor);
    });
    return answer;
}

void PanelEngine::set_variables(const std::vector<std::pair<std::int32_t, double>>& values) {
    for (auto& live : live_)
        for (const auto& [token, value] : values) live->panel->set_variable(token, value);
}

void PanelEngine::device(const std::vector<std::string>& words) { apply_device_line(words); }

void PanelEngine::reinstall(const std::string& gauge, const std::string& why) {
    Live* live = find(gauge);
    if (!live) return;
    if (live->stopped) {
        log(gauge, "the " + gauge + " was not re-installed " + why + ": it has stopped after a module fault");
        return;
    }
    live->held = false;
    // A kill the module faulted in leaves nothing to install again.
    if (guarded(*live, "kill", [&] { live->panel->stop(); }) && guarded(*live, "install", [&] { live->panel->start(); }))
        log(gauge, "the " + gauge + " was re-installed (stopped and started, as a reload of the panel) " + why);
    draw(*live);
}

void PanelEngine::scenario(const std::string& action, const std::string& name, std::optional<double> speed) {
    if (speed) player_.set_speed(*speed);
    if (action == "play") player_.play(name, speed.value_or(1.0), *this);
    else if (action == "pause") player_.pause();
    else if (action == "step") player_.step(name, *this);
}

}  // namespace host::serve

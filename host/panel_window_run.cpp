#include "host/panel_window_run.h"

#include <filesystem>
#include <iomanip>
#include <memory>
#include <ostream>
#include <sstream>

#include "host/host_error.h"
#include "host/panel_window.h"
#include "host/render/window_picture.h"

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr Word left_click = 0x20000000;
constexpr Word right_click = 0x80000000;

std::string hex_colour(std::uint32_t colour) {
    std::ostringstream text;
    text << "0x" << std::hex << std::uppercase << std::setw(6) << std::setfill('0') << colour;
    return text.str();
}

void print_window(std::ostream& out, const PanelWindow& window) {
    out << "window [" << window.config().section << "]";
    if (!window.config().ident.empty()) out << " ident " << window.config().ident;
    out << " " << window.width() << "x" << window.height() << ", background "
        << (window.background() ? "bitmap " + window.config().background_file + " on " : std::string("plain "))
        << hex_colour(window.background_color()) << "\n";
    for (const std::string& note : window.notes()) out << "note: " << note << "\n";
    for (const PlacedGauge& gauge : window.gauges())
        out << "  " << gauge.line.key << " " << gauge.line.module << "!" << gauge.line.gauge << " at (" << gauge.x
            << ", " << gauge.y << ") " << gauge.width << "x" << gauge.height << ", its own size " << gauge.own.width
            << "x" << gauge.own.height << ", from " << gauge.module_file << "\n";
}

// Faults of the window's gauges since the last look, each named by its line.
bool report_faults(std::ostream& errors, PanelWindow& window) {
    bool any = false;
    for (PlacedGauge& gauge : window.gauges()) {
        for (const std::string& fault : gauge.panel->take_faults()) {
            errors << "[" << window.config().section << "] " << gauge.line.key << ": module fault: " << fault << "\n";
            any = true;
        }
        for (const std::string& note : gauge.panel->take_notes())
            errors << "[" << window.config().section << "] " << gauge.line.key << ": note: " << note << "\n";
    }
    return any;
}

std::string picture_path(const std::string& file, const std::string& section, bool several) {
    if (!several) return file;
    fs::path path(file);
    return (path.parent_path() / (path.stem().string() + "-" + section + path.extension().string())).string();
}

}  // namespace

WindowClickRequest parse_window_click(const std::string& text) {
    WindowClickRequest request;
    std::string rest = text;
    if (const std::size_t colon = rest.find(':'); colon != std::string::npos) {
        request.window = rest.substr(0, colon);
        rest = rest.substr(colon + 1);
    }
    std::istringstream fields(rest);
    char comma = 0;
    std::string button;
    if (!(fields >> request.x >> comma) || comma != ',' || !(fields >> request.y))
        throw HostError("--click takes [WindowNN:]X,Y[,right], found \"" + text + "\"");
    if (fields >> comma) {
        if (comma != ',' || !(fields >> button) || (button != "right" && button != "left"))
            throw HostError("--click takes [WindowNN:]X,Y[,right], found \"" + text + "\"");
        request.right = button == "right";
    }
    return request;
}

int run_panel_file(const PanelRunOptions& options, std::ostream& out, std::ostream& errors) {
    try {
        const PanelConfig config = load_panel_config(options.file);
        out << "panel " << options.file << ": " << config.windows.size()
            << (config.windows.size() == 1 ? " window\n" : " windows\n");
        for (const std::string& note : config.notes) out << "note: " << note << "\n";
        if (config.windows.empty()) throw HostError(options.file + ": no [WindowNN] section names a gauge");
        PanelOptions panel_options;
        panel_options.updates_per_second = options.updates_per_second;
        const std::string folder = fs::path(options.file).parent_path().string();
        std::vector<std::unique_ptr<PanelWindow>> windows;
        bool faulted = false;
        for (const PanelWindowConfig& window_config : config.windows) {
            try {
                windows.push_back(
                    std::make_unique<PanelWindow>(window_config, options.module_path, folder, panel_options));
            } catch (const HostError& error) {
                throw HostError(options.file + ": " + error.what());
            }
            print_window(out, *windows.back());
            faulted = report_faults(errors, *windows.back()) || faulted;
        }
        for (unsigned n = 0; n < options.updates; ++n)
            for (auto& window : windows) window->update();
        for (auto& window : windows) faulted = report_faults(errors, *window) || faulted;
        out << "after " << options.updates << (options.updates == 1 ? " update" : " updates") << " of every gauge\n";
        for (const WindowClickRequest& request : options.clicks) {
            PanelWindow* target = windows.front().get();
            if (!request.window.empty()) {
                target = nullptr;
                for (auto& window : windows)
                    if (window->config().section == request.window) target = window.get();
                if (!target) throw HostError("--click: the panel has no window [" + request.window + "]");
            }
            const WindowClick click = target->click(request.x, request.y, request.right ? right_click : left_click);
            out << "click (" << request.x << ", " << request.y << ") in [" << target->config().section << "]: ";
            if (!click.gauge) {
                out << "no gauge there\n";
                continue;
            }
            out << click.gauge->line.key << " " << click.gauge->line.module << "!" << click.gauge->line.gauge
                << " at (" << click.gauge_x << ", " << click.gauge_y << ")";
            if (click.result.handled)
                out << ": rectangle " << click.result.rectangle << ", handler returned " << click.result.returned << "\n";
            else
                out << ": no rectangle took it\n";
            target->update();
            faulted = report_faults(errors, *target) || faulted;
        }
        if (!options.picture.empty())
            for (const auto& window : windows)
                out << render::write_window_picture(
                           *window, picture_path(options.picture, window->config().section, windows.size() > 1))
                    << "\n";
        return faulted ? 2 : 0;
    } catch (const std::exception& error) {
        errors << "panel-host: " << error.what() << "\n";
        return 2;
    }
}

}  // namespace host

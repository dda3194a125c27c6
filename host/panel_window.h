// One window of a panel configuration, run as the simulator runs it: every
// gauge its lines name, loaded from the module path and placed at its
// position and size on the window's background, updated together, and
// clicks at window points passed to the gauge under the point in that
// gauge's own coordinates.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/bitmap.h"
#include "host/gauge_size.h"
#include "host/panel.h"
#include "host/panel_config.h"

namespace host {

struct PlacedGauge {
    PanelGaugeLine line;         // the line that placed it
    std::string module_file;     // where its module was found
    std::unique_ptr<Panel> panel;
    GaugeSize own;               // the size it draws at on its own
    int x = 0, y = 0, width = 1, height = 1;  // where it lies in the window

    // The gauge point under a window point, or nothing outside the gauge.
    std::optional<std::array<int, 2>> gauge_point(int window_x, int window_y) const;
};

struct WindowClick {
    const PlacedGauge* gauge = nullptr;  // null: no gauge under the point
    int gauge_x = 0, gauge_y = 0;
    ClickResult result;
};

class PanelWindow {
public:
    // Loads and starts every gauge of the window, each module looked for in
    // the folders of `module_path` (a bare name gets the platform's
    // extension); `config_folder` is where file= is looked for when it is a
    // relative path. Throws HostError naming the gauge line when a module is
    // not found or does not hold the gauge the line names.
    PanelWindow(const PanelWindowConfig& config, const std::vector<std::string>& module_path,
                const std::string& config_folder, PanelOptions options = {});

    // Updates every gauge once, in the order of the lines.
    void update();
    // A click at a window point goes to the gauge on top there: of the gauges
    // holding the point, the one whose line comes last.
    WindowClick click(int x, int y, Word event_flags);

    const PanelWindowConfig& config() const { return config_; }
    const std::vector<PlacedGauge>& gauges() const { return gauges_; }
    std::vector<PlacedGauge>& gauges() { return gauges_; }
    // The window's size: its background bitmap's; else size_mm; else what its
    // gauges cover.
    int width() const { return width_; }
    int height() const { return height_; }
    // 0x00RRGGBB; black unless background_color= says otherwise.
    std::uint32_t background_color() const { return background_color_; }
    // The background bitmap file= names, when it could be read.
    const std::optional<Bitmap>& background() const { return background_; }
    // What was passed over: a background that is missing or cannot be read.
    const std::vector<std::string>& notes() const { return notes_; }

private:
    PanelWindowConfig config_;
    std::vector<PlacedGauge> gauges_;
    std::optional<Bitmap> background_;
    std::uint32_t background_color_ = 0;
    int width_ = 1, height_ = 1;
    std::vector<std::string> notes_;
};

// The module file a gauge line names, looked for in the module path; throws
// HostError listing where it looked.
std::string find_panel_module(const std::string& module, const std::vector<std::string>& module_path);

}  // namespace host

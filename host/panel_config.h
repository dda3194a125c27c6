// A panel configuration file as the simulator reads an aircraft's panel:
// [WindowNN] sections, each with its gauge lines
//   gaugeNN=module!gauge, x, y[, w[, h]]
// and the window's own keys (size_mm=, position=, visible=, ident=,
// background_color=r,g,b, file=). Keys are read without regard to case;
// "//" and ";" start comments. What this host does not use (other sections,
// other keys) is passed over with a note; a malformed line of a window is an
// error naming its line.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct PanelGaugeLine {
    unsigned line = 0;    // 1-based line of the file
    std::string key;      // "gauge00"
    std::string module;   // the module's name, as written before '!'
    std::string gauge;    // the gauge's name in the module, after '!'
    int x = 0, y = 0;     // the gauge's top left corner in the window
    std::optional<int> width, height;  // its size in the window; its own size when not given
};

struct PanelWindowConfig {
    unsigned line = 0;    // the section's line
    std::string section;  // "Window00"
    std::string ident;
    std::optional<std::array<int, 3>> background_color;  // red, green, blue
    std::string background_file;                          // file=, as written
    unsigned background_file_line = 0;
    std::optional<std::array<int, 2>> size_mm;
    std::vector<PanelGaugeLine> gauges;  // in the order of the file: later ones lie over earlier ones
};

struct PanelConfig {
    std::string name;  // the file's name, for messages
    std::vector<PanelWindowConfig> windows;
    std::vector<std::string> notes;  // what was passed over, "name:LINE: ..."
};

// Reads the text of a panel configuration file; `name` names it in messages.
// Throws HostError "name:LINE: ..." for a malformed line of a window.
PanelConfig read_panel_config(const std::string& text, const std::string& name);
// Reads the file; throws HostError when it cannot be read or is malformed.
PanelConfig load_panel_config(const std::string& path);

}  // namespace host

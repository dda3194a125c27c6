// panel-host --panel FILE: loads every window of a panel configuration file,
// runs their gauges together and reports where each gauge lies, what each
// click met, and (Linux build) writes each window as one picture.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace host {

struct WindowClickRequest {
    std::string window;  // the section ("Window00"); empty: the first window
    int x = 0, y = 0;
    bool right = false;
};

struct PanelRunOptions {
    std::string file;
    std::vector<std::string> module_path;
    unsigned updates_per_second = 18;
    unsigned updates = 1;  // run after the load, before the clicks
    std::vector<WindowClickRequest> clicks;  // each followed by one update of its window
    std::string picture;   // a PNG file; several windows: FILE-WindowNN.png beside it
};

// "[WindowNN:]X,Y[,right]", as --click takes it; throws HostError otherwise.
WindowClickRequest parse_window_click(const std::string& text);

// Returns panel-host's exit status: 0, or 2 when the file, a gauge or a
// picture could not be had (the error is printed to `errors`).
int run_panel_file(const PanelRunOptions& options, std::ostream& out, std::ostream& errors);

}  // namespace host

// panel-host --window-picture FILE: a panel window written as one PNG
// picture (the renderer: window_renderer.h).
#pragma once

#include <string>

namespace host {
class PanelWindow;
}

namespace host::render {

// Writes the window as it is now to a PNG file; returns the line panel-host
// prints. Throws HostError when the file cannot be written, or in a build
// without the renderer.
std::string write_window_picture(const PanelWindow& window, const std::string& path);

}  // namespace host::render

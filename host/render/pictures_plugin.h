// The table the renderer's plugin (panel-pictures.so) gives panel-host.
// panel-host loads the plugin the first time it draws, so that cairo,
// fontconfig and the libraries cairo brings are loaded only by runs that take
// pictures; a run that draws nothing starts in a fraction of the time.
//
// Both sides are built from the same sources with the same compiler and C++
// runtime, so the table passes C++ types; `version` catches a plugin left
// over from another build.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace host {
class Panel;
class PanelWindow;
}

namespace host::render {

struct PicturesPlugin {
    static constexpr unsigned current_version = 2;
    unsigned version = current_version;
    std::string (*take_picture)(const Panel& panel, const std::vector<std::string>& arguments);
    // A picture series: made, used and deleted through these only.
    void* (*new_series)(const std::string& folder);
    void (*delete_series)(void* series);
    std::string (*capture)(void* series, const Panel& panel);
    void (*release)(void* series, const Panel& panel);
    std::vector<std::string> (*finish)(void* series);
    std::size_t (*pictures)(const void* series);
    // A panel window as one picture (window_renderer.h).
    std::string (*window_picture)(const PanelWindow& window, const std::string& path);
};

}  // namespace host::render

// The one function the plugin exports.
extern "C" const host::render::PicturesPlugin* panel_pictures_plugin();

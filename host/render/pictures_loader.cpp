// panel-host's side of the renderer's plugin: the picture command and
// --pictures call the renderer in panel-pictures.so, which is loaded the first
// time they draw (host/plugin_library.h).
#include <string>

#include "host/host_error.h"
#include "host/plugin_library.h"
#include "host/render/picture_command.h"
#include "host/render/picture_series.h"
#include "host/render/pictures_plugin.h"
#include "host/render/window_picture.h"

namespace host::render {
namespace {

// Loaded once and kept for the process's life: pictures may be taken until
// the end, and the renderer's caches live in the plugin.
const PicturesPlugin& plugin() {
    static const PicturesPlugin* const table = [] {
        auto entry = reinterpret_cast<const PicturesPlugin* (*)()>(
            plugin_symbol("panel-pictures.so", "panel_pictures_plugin"));
        const PicturesPlugin* found = entry();
        if (found == nullptr || found->version != PicturesPlugin::current_version)
            throw HostError("panel-pictures.so is from another build of panel-host");
        return found;
    }();
    return *table;
}

}  // namespace

std::string take_picture(const Panel& panel, const std::vector<std::string>& arguments) {
    return plugin().take_picture(panel, arguments);
}

std::string write_window_picture(const PanelWindow& window, const std::string& path) {
    return plugin().window_picture(window, path);
}

struct PictureSeries::State {
    const PicturesPlugin* plugin = nullptr;
    void* series = nullptr;
};

PictureSeries::PictureSeries(const std::string& folder) : state_(std::make_unique<State>()) {
    state_->plugin = &plugin();
    state_->series = state_->plugin->new_series(folder);
}

PictureSeries::~PictureSeries() { state_->plugin->delete_series(state_->series); }

std::string PictureSeries::capture(const Panel& panel) { return state_->plugin->capture(state_->series, panel); }

void PictureSeries::release(const Panel& panel) { state_->plugin->release(state_->series, panel); }

std::vector<std::string> PictureSeries::finish() { return state_->plugin->finish(state_->series); }

std::size_t PictureSeries::pictures() const { return state_->plugin->pictures(state_->series); }

}  // namespace host::render

// The renderer's plugin entry: the table panel-host calls the renderer through.
#include "host/render/picture_command.h"
#include "host/render/picture_series.h"
#include "host/render/pictures_plugin.h"
#include "host/render/window_renderer.h"

namespace host::render {
namespace {

PictureSeries& series_of(void* series) { return *static_cast<PictureSeries*>(series); }

const PicturesPlugin plugin{
    .version = PicturesPlugin::current_version,
    .take_picture = take_picture,
    .new_series = [](const std::string& folder) -> void* { return new PictureSeries(folder); },
    .delete_series = [](void* series) { delete static_cast<PictureSeries*>(series); },
    .capture = [](void* series, const Panel& panel) { return series_of(series).capture(panel); },
    .release = [](void* series, const Panel& panel) { series_of(series).release(panel); },
    .finish = [](void* series) { return series_of(series).finish(); },
    .pictures = [](const void* series) { return static_cast<const PictureSeries*>(series)->pictures(); },
    .window_picture = write_window_picture,
};

}  // namespace
}  // namespace host::render

extern "C" __attribute__((visibility("default"))) const host::render::PicturesPlugin* panel_pictures_plugin() {
    return &host::render::plugin;
}

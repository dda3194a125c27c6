#include "host/render/window_renderer.h"

#include <cairo.h>

#include "host/panel_window.h"
#include "host/render/bitmap_surfaces.h"
#include "host/render/png_output.h"

namespace host::render {

WindowRenderer::WindowRenderer(const PanelWindow& window) : window_(window) {
    for (const PlacedGauge& gauge : window_.gauges()) gauges_.push_back(std::make_unique<GaugeRenderer>(*gauge.panel));
    if (window_.background()) background_ = to_image(*window_.background(), true);
}

WindowRenderer::~WindowRenderer() = default;

Image WindowRenderer::render() {
    Image picture(window_.width(), window_.height());
    cairo_t* cr = cairo_create(picture.surface());
    const std::uint32_t colour = window_.background_color();
    cairo_set_source_rgb(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0);
    cairo_paint(cr);
    if (!background_.empty()) {
        cairo_set_source_surface(cr, background_.surface(), 0, 0);
        cairo_paint(cr);
    }
    for (std::size_t n = 0; n < gauges_.size(); ++n) {
        const PlacedGauge& placed = window_.gauges()[n];
        const Image gauge = gauges_[n]->render();
        const double sx = static_cast<double>(placed.width) / gauge.width();
        const double sy = static_cast<double>(placed.height) / gauge.height();
        cairo_save(cr);
        cairo_rectangle(cr, placed.x, placed.y, placed.width, placed.height);
        cairo_clip(cr);
        cairo_translate(cr, placed.x, placed.y);
        cairo_scale(cr, sx, sy);
        cairo_set_source_surface(cr, gauge.surface(), 0, 0);
        // At its own size each pixel is copied; scaled, it is filtered.
        cairo_pattern_set_filter(cairo_get_source(cr),
                                 sx == 1.0 && sy == 1.0 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(picture.surface());
    return picture;
}

std::string write_window_picture(const PanelWindow& window, const std::string& path) {
    WindowRenderer renderer(window);
    const Image picture = renderer.render();
    write_png(picture, path);
    return "window picture " + path + " (" + std::to_string(picture.width()) + "x" +
           std::to_string(picture.height()) + ")";
}

}  // namespace host::render

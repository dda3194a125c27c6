#include "host/render/png_output.h"

#include <cairo.h>

#include "host/host_error.h"

namespace host::render {

void write_png(const Image& image, const std::string& path) {
    if (image.empty()) throw HostError("cannot write " + path + ": the picture is empty");
    const cairo_status_t status = cairo_surface_write_to_png(image.surface(), path.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        throw HostError("cannot write " + path + ": " + cairo_status_to_string(status));
}

Image read_png(const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    const cairo_status_t status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw HostError("cannot read " + path + ": " + cairo_status_to_string(status));
    }
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        // Pictures without alpha come back as RGB24; give every caller ARGB32.
        Image converted(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
        cairo_t* cr = cairo_create(converted.surface());
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return converted;
    }
    return Image(surface);
}

}  // namespace host::render

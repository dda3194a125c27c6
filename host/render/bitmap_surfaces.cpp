#include "host/render/bitmap_surfaces.h"

#include <cairo.h>

#include "host/elements.h"

namespace host::render {

Image to_image(const Bitmap& bitmap, bool opaque) {
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        static_cast<std::uint64_t>(bitmap.pixels.size()) !=
            static_cast<std::uint64_t>(bitmap.width) * static_cast<std::uint64_t>(bitmap.height))
        return {};
    Image image(bitmap.width, bitmap.height);
    cairo_surface_t* surface = image.surface();
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < bitmap.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        const std::uint32_t* source = bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.width;
        for (int x = 0; x < bitmap.width; ++x) {
            const std::uint32_t colour = source[x] & 0x00FFFFFFu;
            // Premultiplied ARGB: a transparent pixel is all zero.
            row[x] = (opaque || colour != 0) ? 0xFF000000u | colour : 0u;
        }
    }
    cairo_surface_mark_dirty(surface);
    return image;
}

cairo_surface_t* BitmapSurfaces::surface(std::int32_t id, bool opaque) {
    const auto key = std::make_pair(id, opaque);
    if (auto found = surfaces_.find(key); found != surfaces_.end()) return found->second.surface();
    const Bitmap* bitmap = elements_.bitmap(id);
    if (!bitmap) return nullptr;
    Image image = to_image(*bitmap, opaque);
    if (image.empty()) return nullptr;
    return surfaces_.emplace(key, std::move(image)).first->second.surface();
}

cairo_surface_t* BitmapSurfaces::reduced(std::int32_t id, int width, int height) {
    const auto key = std::make_tuple(id, width, height);
    if (auto found = reduced_.find(key); found != reduced_.end()) return found->second.surface();
    cairo_surface_t* source = surface(id, false);
    if (!source || width <= 0 || height <= 0) return nullptr;
    Image image(width, height);
    cairo_t* cr = cairo_create(image.surface());
    cairo_scale(cr, static_cast<double>(width) / cairo_image_surface_get_width(source),
                static_cast<double>(height) / cairo_image_surface_get_height(source));
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
    return reduced_.emplace(key, std::move(image)).first->second.surface();
}

}  // namespace host::render

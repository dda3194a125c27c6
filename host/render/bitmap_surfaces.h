// The bitmaps of a gauge as cairo surfaces, each converted once and kept by
// id. Pure black is left out (transparent) in every bitmap except the one
// drawn as the gauge's background.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>

#include "host/bitmap.h"
#include "host/render/image.h"

namespace host {
class ElementEngine;
}

namespace host::render {

// The bitmap as a picture: opaque, or with its pure black pixels transparent.
// Empty when the bitmap's size and pixels disagree.
Image to_image(const Bitmap& bitmap, bool opaque);

class BitmapSurfaces {
public:
    explicit BitmapSurfaces(const ElementEngine& elements) : elements_(elements) {}

    // Bitmap `id`, or null when the module has none (yet: bitmaps are read
    // when the gauge is installed).
    cairo_surface_t* surface(std::int32_t id, bool opaque);
    // Bitmap `id` (black transparent) reduced once to width x height with a
    // box filter, for a texture drawn smaller than it is.
    cairo_surface_t* reduced(std::int32_t id, int width, int height);

private:
    const ElementEngine& elements_;
    std::map<std::pair<std::int32_t, bool>, Image> surfaces_;
    std::map<std::tuple<std::int32_t, int, int>, Image> reduced_;
};

}  // namespace host::render

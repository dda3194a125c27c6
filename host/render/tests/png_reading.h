// The renderer's tests read the PNG bytes they write back through cairo's
// own reader (libpng): what a browser is given must decode anywhere.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "host/render/image.h"

namespace host::render {

// The picture `png` holds; an image whose surface is in error when the
// bytes are no PNG cairo reads.
inline Image png_picture(const std::string& png) {
    std::pair<const std::string*, std::size_t> reading{&png, 0};
    const auto read = [](void* closure, unsigned char* data, unsigned int length) {
        auto* bytes = static_cast<std::pair<const std::string*, std::size_t>*>(closure);
        if (bytes->second + length > bytes->first->size()) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, bytes->first->data() + bytes->second, length);
        bytes->second += length;
        return CAIRO_STATUS_SUCCESS;
    };
    return Image(cairo_image_surface_create_from_png_stream(read, &reading));
}

}  // namespace host::render

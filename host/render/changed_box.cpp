#include "host/render/changed_box.h"

#include <cairo.h>

#include <cstring>

namespace host::render {

std::optional<PixelBox> changed_box(const Image& now, const Image& before) {
    const unsigned char* a = cairo_image_surface_get_data(now.surface());
    const unsigned char* b = cairo_image_surface_get_data(before.surface());
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(now.surface()));
    const int width = now.width(), height = now.height();
    const auto row = static_cast<std::size_t>(width) * 4;
    auto row_differs = [&](int y) { return std::memcmp(a + y * stride, b + y * stride, row) != 0; };
    int top = 0;
    while (top < height && !row_differs(top)) ++top;
    if (top == height) return std::nullopt;
    int bottom = height - 1;
    while (!row_differs(bottom)) --bottom;
    auto pixel_differs = [&](int x, int y) {
        return std::memcmp(a + y * stride + 4 * static_cast<std::size_t>(x), b + y * stride + 4 * static_cast<std::size_t>(x), 4) != 0;
    };
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        for (int x = 0; x < left; ++x)
            if (pixel_differs(x, y)) {
                left = x;
                break;
            }
        for (int x = width - 1; x > right; --x)
            if (pixel_differs(x, y)) {
                right = x;
                break;
            }
    }
    return PixelBox{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace host::render

/*
 * Wraps a cairo image surface that the Image owns and releases, and reads single pixels back from
 * it. An Image without a surface reports a size of 0 x 0, so reading a pixel from it throws.
 */
#include "host/render/image.h"

#include <cairo.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace host::render {

void Image::Release::operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }

// Sizes below 1 become 1, so the picture always has a pixel.
Image::Image(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1))) {
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
                                 " picture: " + cairo_status_to_string(cairo_surface_status(surface_.get())));
}

// Takes over the caller's reference, which the caller must not release again.
Image::Image(cairo_surface_t* surface) : surface_(surface) {}

int Image::width() const { return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0; }

int Image::height() const { return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0; }

std::uint32_t Image::argb(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height())
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                                std::to_string(width()) + " x " + std::to_string(height()) + " picture");
    // Drawing still pending must reach memory before the pixels are read.
    cairo_surface_flush(surface_.get());
    const unsigned char* row =
        cairo_image_surface_get_data(surface_.get()) + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(surface_.get());
    std::uint32_t pixel;
    std::copy_n(row + 4 * static_cast<std::size_t>(x), 4, reinterpret_cast<unsigned char*>(&pixel));
    const std::uint32_t alpha = pixel >> 24;
    // Also keeps the division below from dividing by 0.
    if (alpha == 0) return 0;
    if (alpha == 255) return pixel;
    // cairo stores colours multiplied by alpha; this undoes it, rounding to nearest: 64 at alpha
    // 128 gives 128.
    auto unpremultiply = [alpha](std::uint32_t channel) { return (channel * 255 + alpha / 2) / alpha; };
    return (alpha << 24) | (unpremultiply((pixel >> 16) & 0xFF) << 16) | (unpremultiply((pixel >> 8) & 0xFF) << 8) |
           unpremultiply(pixel & 0xFF);
}

}  // namespace host::render

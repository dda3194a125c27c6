#include "host/render/png_output.h"

#include <cairo.h>
#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/host_error.h"

namespace host::render {

namespace {

// One row of premultiplied native-endian ARGB as RGBA (or RGB when the
// picture is opaque) with the colour divided back out of the alpha.
void unpremultiply_row(const unsigned char* from, int width, bool with_alpha, unsigned char* to) {
    for (int x = 0; x < width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, from + 4 * static_cast<std::size_t>(x), 4);
        const std::uint32_t alpha = pixel >> 24;
        std::uint32_t channel[3] = {(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF};
        for (std::uint32_t& c : channel)
            c = alpha == 0 ? 0 : alpha == 255 ? c : (c * 255 + alpha / 2) / alpha;
        *to++ = static_cast<unsigned char>(channel[0]);
        *to++ = static_cast<unsigned char>(channel[1]);
        *to++ = static_cast<unsigned char>(channel[2]);
        if (with_alpha) *to++ = static_cast<unsigned char>(alpha);
    }
}

// Encodes the rows with libpng at its fastest compression: pictures are
// written by the hundred and read by people, so speed matters more than
// size. Returns false on any libpng error (reported through longjmp, hence
// nothing here owns anything).
// The rows are converted one at a time into `row`, so that a large sheet
// needs no second copy.
bool encode_png(std::FILE* file, const unsigned char* data, std::size_t stride, int width, int height,
                bool with_alpha, unsigned char* row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 with_alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        unpremultiply_row(data + static_cast<std::size_t>(y) * stride, width, with_alpha, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

void write_png(const Image& image, const std::string& path) {
    if (image.empty()) throw HostError("cannot write " + path + ": the picture is empty");
    cairo_surface_t* surface = image.surface();
    cairo_surface_flush(surface);
    const int width = image.width(), height = image.height();
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    bool with_alpha = false;
    for (int y = 0; y < height && !with_alpha; ++y)
        for (int x = 0; x < width && !with_alpha; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, data + static_cast<std::size_t>(y) * stride + 4 * static_cast<std::size_t>(x), 4);
            with_alpha = (pixel >> 24) != 0xFF;
        }
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * (with_alpha ? 4 : 3));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw HostError("cannot write " + path + ": " + std::strerror(errno));
    const bool encoded = encode_png(file, data, stride, width, height, with_alpha, row.data());
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed)
        throw HostError("cannot write " + path + ": " +
                        (encoded ? "the file could not be closed" : "the PNG encoder failed"));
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

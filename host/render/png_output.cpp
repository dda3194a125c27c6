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

}  // namespace

// libpng reports errors by longjmp, hence each step below sets its jump
// point before calling libpng and owns nothing between.
PngStream::PngStream(const std::string& path, int width, int height, bool with_alpha)
    : path_(path), width_(width), height_(height), with_alpha_(with_alpha) {
    if (width <= 0 || height <= 0) throw HostError("cannot write " + path + ": the picture is empty");
    row_.resize(static_cast<std::size_t>(width) * (with_alpha ? 4 : 3));
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) throw HostError("cannot write " + path + ": " + std::strerror(errno));
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png_) info_ = png_create_info_struct(png_);
    if (!png_ || !info_) fail("the PNG encoder failed");
    if (setjmp(png_jmpbuf(png_))) fail("the PNG encoder failed");
    png_init_io(png_, file_);
    // Pictures are written by the hundred and read by people, so speed
    // matters more than size: the fastest compression.
    png_set_compression_level(png_, 1);
    png_set_filter(png_, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png_, info_, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 with_alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png_, info_);
}

PngStream::~PngStream() {
    if (png_) png_destroy_write_struct(&png_, &info_);
    if (file_) {
        std::fclose(file_);
        std::remove(path_.c_str());
    }
}

void PngStream::fail(const std::string& reason) {
    if (png_) png_destroy_write_struct(&png_, &info_);
    png_ = nullptr;
    info_ = nullptr;
    if (file_) std::fclose(file_);
    file_ = nullptr;
    std::remove(path_.c_str());
    throw HostError("cannot write " + path_ + ": " + reason);
}

void PngStream::write(const Image& strip, int rows) {
    if (!png_) throw HostError("cannot write " + path_ + ": the file is already ended");
    if (strip.empty() || strip.width() < width_ || rows < 0 || rows > strip.height() || written_ + rows > height_)
        fail("a strip does not fit the picture");
    cairo_surface_t* surface = strip.surface();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    if (setjmp(png_jmpbuf(png_))) fail("the PNG encoder failed");
    for (int y = 0; y < rows; ++y) {
        unpremultiply_row(data + static_cast<std::size_t>(y) * stride, width_, with_alpha_, row_.data());
        png_write_row(png_, row_.data());
    }
    written_ += rows;
}

void PngStream::finish() {
    if (!png_) throw HostError("cannot write " + path_ + ": the file is already ended");
    if (written_ != height_) fail("the picture has rows missing");
    if (setjmp(png_jmpbuf(png_))) fail("the PNG encoder failed");
    png_write_end(png_, info_);
    png_destroy_write_struct(&png_, &info_);
    png_ = nullptr;
    info_ = nullptr;
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) {
        std::remove(path_.c_str());
        throw HostError("cannot write " + path_ + ": the file could not be closed");
    }
}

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
    PngStream stream(path, width, height, with_alpha);
    stream.write(image, height);
    stream.finish();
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

#include "host/render/png_output.h"

#include <cairo.h>
#include <png.h>
#include <zlib.h>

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
        if (alpha == 255) {
            *to++ = static_cast<unsigned char>(pixel >> 16);
            *to++ = static_cast<unsigned char>(pixel >> 8);
            *to++ = static_cast<unsigned char>(pixel);
            if (with_alpha) *to++ = 255;
            continue;
        }
        std::uint32_t channel[3] = {(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF};
        for (std::uint32_t& c : channel)
            c = alpha == 0 ? 0 : alpha == 255 ? c : (c * 255 + alpha / 2) / alpha;
        *to++ = static_cast<unsigned char>(channel[0]);
        *to++ = static_cast<unsigned char>(channel[1]);
        *to++ = static_cast<unsigned char>(channel[2]);
        if (with_alpha) *to++ = static_cast<unsigned char>(alpha);
    }
}

// Whether a pixel of the rows is not opaque.
bool has_alpha(const unsigned char* data, std::size_t stride, const PixelBox& box) {
    for (int y = box.y; y < box.y + box.height; ++y) {
        const unsigned char* row = data + static_cast<std::size_t>(y) * stride + 4 * static_cast<std::size_t>(box.x);
        for (int x = 0; x < box.width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + 4 * static_cast<std::size_t>(x), 4);
            if ((pixel >> 24) != 0xFF) return true;
        }
    }
    return false;
}

// The same settings for a file and for bytes: speed over size. Level 1
// with run-length matching writes a gauge's face about a fifth faster than
// with the default matching, for about a tenth more bytes. Rows filtered by
// their left neighbour: unfiltered rows would write the turned wind card a
// little faster but the radio's face at half the speed.
void set_fast_compression(png_structp png) {
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
}

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flush_nothing(png_structp) {}

// Encodes into `out`; false when libpng failed. Owns nothing libpng could
// jump over: the caller holds the row buffer and the output.
bool encode(png_structp png, png_infop info, const unsigned char* data, std::size_t stride, const PixelBox& box,
            bool with_alpha, std::vector<unsigned char>& row, std::string& out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &out, append_bytes, flush_nothing);
    set_fast_compression(png);
    png_set_IHDR(png, info, static_cast<png_uint_32>(box.width), static_cast<png_uint_32>(box.height), 8,
                 with_alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = box.y; y < box.y + box.height; ++y) {
        unpremultiply_row(data + static_cast<std::size_t>(y) * stride + 4 * static_cast<std::size_t>(box.x), box.width,
                          with_alpha, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

std::string png_bytes(const Image& image, const PixelBox& box) {
    if (image.empty() || box.width <= 0 || box.height <= 0 || box.x < 0 || box.y < 0 ||
        box.width > image.width() - box.x || box.height > image.height() - box.y)
        throw HostError("cannot write a PNG picture: the rectangle is not inside the picture");
    cairo_surface_t* surface = image.surface();
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    const bool with_alpha = has_alpha(data, stride, box);
    std::vector<unsigned char> row(static_cast<std::size_t>(box.width) * (with_alpha ? 4 : 3));
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool written = png && info && encode(png, info, data, stride, box, with_alpha, row, out);
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!written) throw HostError("cannot write a PNG picture: the PNG encoder failed");
    return out;
}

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
    set_fast_compression(png_);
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
    const bool with_alpha = has_alpha(data, stride, {0, 0, width, height});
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

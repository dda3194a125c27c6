#include "host/render/png_output.h"

#include <cairo.h>
#include <png.h>
#include <emmintrin.h>
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "host/host_error.h"
#include "host/render/fast_deflate.h"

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

// A file's settings: speed over size. Level 1 with run-length matching
// writes a gauge's face about a fifth faster than with the default
// matching, for about a tenth more bytes. Rows filtered by
// their left neighbour: unfiltered rows would write the turned wind card a
// little faster but the radio's face at half the speed.
void set_fast_compression(png_structp png) {
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
}

// Four bytes less four bytes, each byte on its own, modulo 256.
std::uint32_t byte_differences(std::uint32_t a, std::uint32_t b) {
    return ((a | 0x80808080u) - (b & 0x7F7F7F7Fu)) ^ ((a ^ ~b) & 0x80808080u);
}

// A premultiplied native-endian ARGB pixel as the bytes R, G, B, A (in
// memory order) with the colour divided back out of the alpha.
std::uint32_t rgba_of(std::uint32_t pixel) {
    const std::uint32_t alpha = pixel >> 24;
    if (alpha == 255) return (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFF) | (pixel & 0xFF) << 16;
    if (alpha == 0) return 0;
    auto divided = [alpha](std::uint32_t c) { return (c * 255 + alpha / 2) / alpha; };
    return divided(pixel >> 16 & 0xFF) | divided(pixel >> 8 & 0xFF) << 8 | divided(pixel & 0xFF) << 16 | alpha << 24;
}

void append_be32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Ends the chunk whose length and type begin at `start`: its length and CRC.
void end_chunk(std::string& out, std::size_t start) {
    const auto length = static_cast<std::uint32_t>(out.size() - start - 8);
    for (int n = 0; n < 4; ++n) out[start + n] = static_cast<char>((length >> (24 - 8 * n)) & 0xFF);
    const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start + 4);
    append_be32(out, static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), bytes, length + 4)));
}

std::size_t begin_chunk(std::string& out, const char* type) {
    const std::size_t start = out.size();
    out.append(4, '\0');
    out.append(type, 4);
    return start;
}

// A PNG file's signature and header, of a box of RGBA (4 channels) or RGB
// (3) pixels.
std::string png_start(const PixelBox& box, int channels) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    const std::size_t chunk = begin_chunk(out, "IHDR");
    append_be32(out, static_cast<std::uint32_t>(box.width));
    append_be32(out, static_cast<std::uint32_t>(box.height));
    out += '\x08';                            // bits per channel
    out += channels == 4 ? '\x06' : '\x02';  // RGBA or RGB
    out.append(3, '\0');                      // deflate, adaptive filters, not interlaced
    end_chunk(out, chunk);
    return out;
}

void append_end(std::string& out) { end_chunk(out, begin_chunk(out, "IEND")); }

// The scanlines of `box` filtered by their left neighbour (filter 1), of
// `channels` bytes a pixel (3: the picture is opaque).
void filtered_rows(const unsigned char* data, std::size_t stride, const PixelBox& box, int channels,
                   unsigned char* to) {
    for (int y = box.y; y < box.y + box.height; ++y) {
        const unsigned char* row = data + static_cast<std::size_t>(y) * stride + 4 * static_cast<std::size_t>(box.x);
        *to++ = 1;
        std::uint32_t left = 0;
        for (int x = 0; x < box.width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + 4 * static_cast<std::size_t>(x), 4);
            std::uint32_t rgba = rgba_of(pixel);
            if (channels == 3) rgba &= 0x00FFFFFFu;
            // Four bytes written, `channels` kept: the buffer has a byte to spare.
            const std::uint32_t difference = byte_differences(rgba, left);
            std::memcpy(to, &difference, 4);
            to += channels;
            left = rgba;
        }
    }
}

// How writing the pixels that changed went.
enum class Changes { written, not_opaque, key_taken };

// The IDAT data of `box` of `now`, RGB filtered by left neighbours, with
// every pixel the same in `before` in the colour `key` (which the file's
// tRNS chunk makes transparent). A row at a time, four pixels at a time:
// each pixel as its RGB, or the key where it did not change, then the
// differences from the left neighbours, which the stream writes (the
// unchanged pixels after the first of a stretch are zeros, written as
// runs). not_opaque when a pixel that changed is not opaque, key_taken
// when one has the key's colour.
Changes write_changes(const unsigned char* now, const unsigned char* before, std::size_t stride, const PixelBox& box,
                      std::uint32_t key, ZlibStream& stream) {
    const auto width = static_cast<std::size_t>(box.width);
    std::vector<std::uint32_t> differences(width);
    const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i low = _mm_set1_epi32(0xFF), middle = _mm_set1_epi32(0xFF00);
    for (int y = box.y; y < box.y + box.height; ++y) {
        const std::size_t start = static_cast<std::size_t>(y) * stride + 4 * static_cast<std::size_t>(box.x);
        const unsigned char* row = now + start;
        const unsigned char* old = before + start;
        std::uint32_t* to = differences.data();
        __m128i left = _mm_setzero_si128();  // the last pixel before, in the top lane
        std::size_t x = 0;
        for (; x + 4 <= width; x += 4) {
            const __m128i pixel = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x));
            const __m128i same = _mm_cmpeq_epi32(pixel, _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + 4 * x)));
            const __m128i is_opaque = _mm_cmpeq_epi32(_mm_and_si128(pixel, opaque), opaque);
            if (_mm_movemask_epi8(_mm_or_si128(same, is_opaque)) != 0xFFFF) return Changes::not_opaque;
            // Native ARGB to the bytes R, G, B from the lowest.
            const __m128i rgb = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(pixel, 16), low),
                                                          _mm_and_si128(pixel, middle)),
                                             _mm_slli_epi32(_mm_and_si128(pixel, low), 16));
            if (_mm_movemask_epi8(_mm_andnot_si128(same, _mm_cmpeq_epi32(rgb, keys))) != 0) return Changes::key_taken;
            const __m128i keyed = _mm_or_si128(_mm_and_si128(same, keys), _mm_andnot_si128(same, rgb));
            const __m128i lefts = _mm_or_si128(_mm_slli_si128(keyed, 4), _mm_srli_si128(left, 12));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_sub_epi8(keyed, lefts));
            left = keyed;
        }
        std::uint32_t last = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(left, 12)));
        for (; x < width; ++x) {
            std::uint32_t pixel, was;
            std::memcpy(&pixel, row + 4 * x, 4);
            std::memcpy(&was, old + 4 * x, 4);
            std::uint32_t keyed = key;
            if (pixel != was) {
                if ((pixel >> 24) != 0xFF) return Changes::not_opaque;
                keyed = (pixel >> 16 & 0xFF) | (pixel & 0xFF00) | (pixel & 0xFF) << 16;
                if (keyed == key) return Changes::key_taken;
            }
            to[x] = byte_differences(keyed, last);
            last = keyed;
        }
        stream.byte(1);
        stream.pixels(to, width);
    }
    return Changes::written;
}

void check_box(const Image& image, const PixelBox& box) {
    if (image.empty() || box.width <= 0 || box.height <= 0 || box.x < 0 || box.y < 0 ||
        box.width > image.width() - box.x || box.height > image.height() - box.y)
        throw HostError("cannot write a PNG picture: the rectangle is not inside the picture");
}

std::string box_png(const Image& image, const PixelBox& box) {
    cairo_surface_t* surface = image.surface();
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    const int channels = has_alpha(data, stride, box) ? 4 : 3;
    const std::size_t size =
        static_cast<std::size_t>(box.height) * (1 + static_cast<std::size_t>(box.width) * channels);
    const auto rows = std::make_unique_for_overwrite<unsigned char[]>(size + 1);
    filtered_rows(data, stride, box, channels, rows.get());
    std::string out = png_start(box, channels);
    const std::size_t chunk = begin_chunk(out, "IDAT");
    append_zlib_stream(rows.get(), size, out);
    end_chunk(out, chunk);
    append_end(out);
    return out;
}

}  // namespace

std::string png_bytes(const Image& image, const PixelBox& box) {
    check_box(image, box);
    return box_png(image, box);
}

std::optional<std::string> png_bytes_of_changes(const Image& now, const Image& before, const PixelBox& box,
                                                SymbolCounts* counts) {
    check_box(now, box);
    if (before.empty() || before.width() != now.width() || before.height() != now.height() ||
        cairo_image_surface_get_stride(before.surface()) != cairo_image_surface_get_stride(now.surface()))
        throw HostError("cannot write a PNG picture of changes: the pictures differ in size");
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(now.surface()));
    // RGB, three bytes a pixel instead of four with alpha, and one colour
    // made transparent: one that a gauge hardly draws, or the next when a
    // changed pixel has it.
    for (const std::uint32_t key : {0x01FE03u, 0xFD02FCu, 0x04FB05u}) {  // the bytes R, G, B from the lowest
        std::string out = png_start(box, 3);
        const std::size_t transparent = begin_chunk(out, "tRNS");
        for (int shift = 0; shift < 24; shift += 8) {
            out += '\0';
            out += static_cast<char>((key >> shift) & 0xFF);
        }
        end_chunk(out, transparent);
        const std::size_t chunk = begin_chunk(out, "IDAT");
        ZlibStream stream(out, counts);
        const Changes written = write_changes(cairo_image_surface_get_data(now.surface()),
                                              cairo_image_surface_get_data(before.surface()), stride, box, key, stream);
        if (written == Changes::not_opaque) return std::nullopt;
        if (written == Changes::key_taken) continue;
        stream.finish();
        end_chunk(out, chunk);
        append_end(out);
        return out;
    }
    return std::nullopt;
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

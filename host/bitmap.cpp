#include "host/bitmap.h"

#include <cstdlib>

namespace host {
namespace {

std::uint32_t read_u32(std::span<const std::uint8_t> data, std::size_t at) {
    return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
           static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
}

std::uint16_t read_u16(std::span<const std::uint8_t> data, std::size_t at) {
    return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
}

std::optional<Bitmap> fail(std::string* error, const char* reason) {
    if (error != nullptr) *error = reason;
    return std::nullopt;
}

}  // namespace

std::optional<Bitmap> decode_dib(std::span<const std::uint8_t> data, std::string* error) {
    constexpr std::size_t info_header_size = 40;
    if (data.size() < info_header_size) return fail(error, "bitmap shorter than its header");
    const std::uint32_t header_size = read_u32(data, 0);
    if (header_size < info_header_size || header_size > data.size()) return fail(error, "bad bitmap header size");
    const auto width = static_cast<std::int32_t>(read_u32(data, 4));
    const auto raw_height = static_cast<std::int32_t>(read_u32(data, 8));
    const std::uint16_t bits = read_u16(data, 14);
    const std::uint32_t compression = read_u32(data, 16);
    const std::uint32_t colours_used = read_u32(data, 32);
    if (width <= 0 || raw_height == 0 || width > 16384 || std::abs(raw_height) > 16384)
        return fail(error, "bitmap size out of range");
    if (compression != 0 && !(compression == 3 && bits == 32)) return fail(error, "compressed bitmaps are not supported");
    if (bits != 8 && bits != 24 && bits != 32) return fail(error, "only 8, 24 and 32-bit bitmaps are supported");

    const bool bottom_up = raw_height > 0;
    const int height = std::abs(raw_height);
    std::size_t palette_entries = bits == 8 ? (colours_used != 0 ? colours_used : 256) : 0;
    if (palette_entries > 256) return fail(error, "bitmap palette larger than 256 entries");
    std::size_t palette_at = header_size + (compression == 3 ? 12 : 0);
    std::size_t pixels_at = palette_at + 4 * palette_entries;
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    if (pixels_at > data.size() || stride * static_cast<std::size_t>(height) > data.size() - pixels_at)
        return fail(error, "bitmap pixel data truncated");

    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        const std::size_t source_row = bottom_up ? static_cast<std::size_t>(height - 1 - row) : row;
        const std::size_t line = pixels_at + source_row * stride;
        std::uint32_t* out = &bitmap.pixels[static_cast<std::size_t>(row) * width];
        for (int x = 0; x < width; ++x) {
            std::uint8_t b, g, r;
            if (bits == 8) {
                std::size_t entry = data[line + x];
                if (entry >= palette_entries) return fail(error, "bitmap pixel names a missing palette entry");
                std::size_t at = palette_at + 4 * entry;
                b = data[at], g = data[at + 1], r = data[at + 2];
            } else {
                std::size_t at = line + static_cast<std::size_t>(x) * (bits / 8);
                b = data[at], g = data[at + 1], r = data[at + 2];
            }
            out[x] = static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
        }
    }
    return bitmap;
}

}  // namespace host

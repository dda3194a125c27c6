// Bitmaps as a module's resources hold them (a device-independent bitmap
// without file header), decoded to rows of 0x00RRGGBB pixels, top row first.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // width * height, row-major from the top

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Decodes an uncompressed 8-bit palettised, 24-bit or 32-bit bitmap (32-bit
// also with the usual red, green and blue bit fields), at most 16384 pixels
// on a side. Returns nothing, with the reason in `error`, for a header field
// out of range, anything truncated or anything unsupported; every size is
// worked out in 64 bits and every read stays inside `data`.
std::optional<Bitmap> decode_dib(std::span<const std::uint8_t> data, std::string* error = nullptr);

// Where a bitmap's pixels lie, found by checking it as decode_dib does
// (every header field, the sizes and, for an 8-bit bitmap, every pixel's
// palette index) without decoding a pixel: a bitmap check_dib accepts
// decodes with decode_checked_dib, which cannot fail.
struct DibLayout {
    int width = 0;
    int height = 0;
    bool bottom_up = false;
    unsigned bits = 0;  // 8, 24 or 32
    std::uint64_t palette_at = 0;
    std::uint64_t palette_entries = 0;
    std::uint64_t pixels_at = 0;
    std::uint64_t stride = 0;
};
std::optional<DibLayout> check_dib(std::span<const std::uint8_t> data, std::string* error = nullptr);
// The pixels of `data`, which check_dib gave `layout` for.
Bitmap decode_checked_dib(std::span<const std::uint8_t> data, const DibLayout& layout);

}  // namespace host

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

}  // namespace host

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

// Decodes an uncompressed 8-bit palettised, 24-bit or 32-bit bitmap. Returns
// nothing, with the reason in `error`, for anything truncated or unsupported;
// every read stays inside `data`.
std::optional<Bitmap> decode_dib(std::span<const std::uint8_t> data, std::string* error = nullptr);

}  // namespace host

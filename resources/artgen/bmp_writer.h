// Palette reduction and 8-bit Windows BMP output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "canvas.h"

namespace artgen {

// A palettised image: `pixels` holds one palette index per pixel, rows top
// to bottom.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> palette;  // at most 256 entries
    std::vector<std::uint8_t> pixels;
};

// Reduces a canvas to at most 256 colours.
//
// A canvas that already has 256 colours or fewer is stored exactly.
// Otherwise every colour in `exact` that occurs in the canvas keeps its own
// palette entry, pure black (the hosts' transparent colour) always stays
// exact, and the remaining colours are merged by median cut.  A pixel that
// is not pure black is never mapped to pure black, so no transparent holes
// appear inside opaque artwork.  When black occurs it is palette entry 0.
IndexedImage quantise(const Canvas& canvas, std::span<const Rgb> exact = {});

// The complete file image: BITMAPFILEHEADER, BITMAPINFOHEADER (BI_RGB,
// 8 bits per pixel, bottom-up rows padded to four bytes), the colour table
// and the pixel rows.
std::vector<std::uint8_t> encode_bmp8(const IndexedImage& image);

// Writes encode_bmp8(image) to `path`; throws std::runtime_error naming the
// path when the file cannot be written completely.
void write_bmp8(const std::filesystem::path& path, const IndexedImage& image);

}  // namespace artgen

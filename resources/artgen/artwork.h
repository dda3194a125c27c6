// The gauges' bitmaps: one drawing function per bitmap, and the catalogue
// that names the file each one is written to.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

#include "canvas.h"

namespace artgen {

// Pure black is the colour the host leaves out when it draws an overlay.
inline constexpr Rgb kTransparent = rgb(0x000000);

struct Artwork {
    Canvas canvas;
    // Colours that must come out of palette reduction unchanged.
    std::vector<Rgb> exact;
};

// Wind indicator.
Artwork draw_wind_bezel();         // 255:  302 x 302
Artwork draw_compass_card();       // 4096: 256 x 256
Artwork draw_card_index_marks();   // 4099: 269 x 265
Artwork draw_wind_arrow();         // 5376: 21 x 179
Artwork draw_aircraft_symbol();    // 8192: 86 x 90
Artwork draw_heading_mark();       // 9472: 15 x 43

// Navigator.
Artwork draw_navigator_screen();   // 4096: 345 x 100
Artwork draw_pointer_texture();    // 8192: 256 x 256
Artwork draw_pointer_disc();       // 8195: 80 x 80

struct ArtFile {
    const char* path;  // relative to the output directory
    Artwork (*draw)();
};

std::span<const ArtFile> artwork_catalogue();

// Draws every bitmap and writes it below `out_dir`, creating directories as
// needed.  Throws std::runtime_error on any write failure.
void write_artwork(const std::filesystem::path& out_dir);

}  // namespace artgen

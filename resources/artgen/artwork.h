// The gauges' bitmaps and the radio's click sound: one drawing function per
// bitmap, and the catalogue that names the file each one is written to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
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

// Radio.
Artwork draw_radio_face();                 // 4096:  476 x 147
Artwork draw_radio_volume_buttons_lit();   // 13824: 476 x 147
Artwork draw_radio_pause_light(int image); // 17669 + image: 17 x 14; 0 unlit, 1 lit
Artwork draw_radio_power_light();          // 13568: 27 x 13
Artwork draw_radio_caption(int image);     // 12288 + image: 202 x 43; 0 CD, 1-6 FM, 7-12 AM
Artwork draw_radio_preset_digits(int image); // 9472 + image: 197 x 19; bar under digit image + 1, 6 none
Artwork draw_radio_mode_buttons(int image);  // 8192 + image: 30 x 66; 0 CD, 1 FM, 2 AM lit, 3 none
Artwork draw_radio_volume_pointer();       // 16384: 31 x 9
Artwork draw_radio_power_symbol();         // 17672: 8 x 7

struct ArtFile {
    const char* path;                       // relative to the output directory
    std::vector<std::uint8_t> (*contents)();  // the file's bytes
};

// Every file the generator writes: the bitmaps and the click sound.
std::span<const ArtFile> artwork_catalogue();

// How the catalogue differs from `named`, the generated files that the
// modules' resource scripts name: one line for each named file the
// catalogue lacks and one for each catalogue file that is not named.
// Empty when both hold the same files.
std::vector<std::string> catalogue_differences(std::span<const std::string> named);

// Draws every bitmap and writes it below `out_dir`, creating directories as
// needed.  Throws std::runtime_error on any write failure.
void write_artwork(const std::filesystem::path& out_dir);

}  // namespace artgen

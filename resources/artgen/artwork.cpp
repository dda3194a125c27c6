#include "artwork.h"

#include <array>
#include <stdexcept>
#include <system_error>

#include "bmp_writer.h"

namespace artgen {

std::span<const ArtFile> artwork_catalogue() {
    static constexpr std::array<ArtFile, 9> files{{
        {"wind/255.bmp", draw_wind_bezel},
        {"wind/4096.bmp", draw_compass_card},
        {"wind/4099.bmp", draw_card_index_marks},
        {"wind/5376.bmp", draw_wind_arrow},
        {"wind/8192.bmp", draw_aircraft_symbol},
        {"wind/9472.bmp", draw_heading_mark},
        {"navigator/4096.bmp", draw_navigator_screen},
        {"navigator/8192.bmp", draw_pointer_texture},
        {"navigator/8195.bmp", draw_pointer_disc},
    }};
    return files;
}

void write_artwork(const std::filesystem::path& out_dir) {
    for (const ArtFile& file : artwork_catalogue()) {
        const std::filesystem::path path = out_dir / file.path;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            throw std::runtime_error("cannot create " + path.parent_path().string() + ": " +
                                     ec.message());
        }
        const Artwork art = file.draw();
        write_bmp8(path, quantise(art.canvas, art.exact));
    }
}

}  // namespace artgen

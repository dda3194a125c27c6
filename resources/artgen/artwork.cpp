/*
 * Turns the drawing functions into finished file contents and writes them to disk. Each catalogue
 * entry pairs a relative path with a function that takes no arguments and returns bytes. For the
 * bitmaps this is a template instance that draws, reduces the colours and encodes in one call,
 * while the sound has its own function. Nothing is drawn until an entry's function is called, so
 * comparing the catalogue with a list of names costs no drawing.
 */
#include "artwork.h"

#include <array>
#include <fstream>
#include <set>
#include <stdexcept>
#include <system_error>

#include "bmp_writer.h"
#include "click_sound.h"

namespace artgen {
namespace {

// The file of a bitmap: its drawing reduced to 256 colours, as 8-bit BMP.
template <Artwork (*Draw)()>
std::vector<std::uint8_t> bitmap() {
    // The drawing function is a template argument, so each instance is an ordinary function whose
    // address fits the catalogue's plain function pointer. The named local keeps the canvas and
    // the exact colours alive while quantise reads them through a reference and a span.
    const Artwork art = Draw();
    return encode_bmp8(quantise(art.canvas, art.exact));
}

// One image of a series drawn by one function (the images of an icon).
template <Artwork (*Draw)(int), int Image>
std::vector<std::uint8_t> bitmap() {
    // The image number is fixed at compile time too, which turns a drawing function that needs an
    // argument into one the catalogue can call without any.
    const Artwork art = Draw(Image);
    return encode_bmp8(quantise(art.canvas, art.exact));
}

// Replaces whatever the file held before. Binary mode matters because text mode on Windows would
// expand each 0x0A byte to two bytes and shift everything after it.
void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error("cannot open " + path.string() + " for writing");
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so an error such as a full disk may only show in the
    // stream state now. The check has to come after this call.
    file.close();
    if (!file) throw std::runtime_error("failed to write " + path.string());
}

}  // namespace

std::span<const ArtFile> artwork_catalogue() {
    // Static storage is what lets the function return a span: the array outlives every call, and
    // callers can keep the span or the path pointers.
    static constexpr std::array files{
        ArtFile{"wind/255.bmp", bitmap<draw_wind_bezel>},
        ArtFile{"wind/4096.bmp", bitmap<draw_compass_card>},
        ArtFile{"wind/4099.bmp", bitmap<draw_card_index_marks>},
        ArtFile{"wind/5376.bmp", bitmap<draw_wind_arrow>},
        ArtFile{"wind/8192.bmp", bitmap<draw_aircraft_symbol>},
        ArtFile{"wind/9472.bmp", bitmap<draw_heading_mark>},
        ArtFile{"navigator/4096.bmp", bitmap<draw_navigator_screen>},
        ArtFile{"navigator/8192.bmp", bitmap<draw_pointer_texture>},
        ArtFile{"navigator/8195.bmp", bitmap<draw_pointer_disc>},
        ArtFile{"radio/4096.bmp", bitmap<draw_radio_face>},
        ArtFile{"radio/13824.bmp", bitmap<draw_radio_volume_buttons_lit>},
        ArtFile{"radio/17669.bmp", bitmap<draw_radio_pause_light, 0>},
        ArtFile{"radio/17670.bmp", bitmap<draw_radio_pause_light, 1>},
        ArtFile{"radio/13568.bmp", bitmap<draw_radio_power_light>},
        ArtFile{"radio/12288.bmp", bitmap<draw_radio_caption, 0>},
        ArtFile{"radio/12289.bmp", bitmap<draw_radio_caption, 1>},
        ArtFile{"radio/12290.bmp", bitmap<draw_radio_caption, 2>},
        ArtFile{"radio/12291.bmp", bitmap<draw_radio_caption, 3>},
        ArtFile{"radio/12292.bmp", bitmap<draw_radio_caption, 4>},
        ArtFile{"radio/12293.bmp", bitmap<draw_radio_caption, 5>},
        ArtFile{"radio/12294.bmp", bitmap<draw_radio_caption, 6>},
        ArtFile{"radio/12295.bmp", bitmap<draw_radio_caption, 7>},
        ArtFile{"radio/12296.bmp", bitmap<draw_radio_caption, 8>},
        ArtFile{"radio/12297.bmp", bitmap<draw_radio_caption, 9>},
        ArtFile{"radio/12298.bmp", bitmap<draw_radio_caption, 10>},
        ArtFile{"radio/12299.bmp", bitmap<draw_radio_caption, 11>},
        ArtFile{"radio/12300.bmp", bitmap<draw_radio_caption, 12>},
        ArtFile{"radio/9472.bmp", bitmap<draw_radio_preset_digits, 0>},
        ArtFile{"radio/9473.bmp", bitmap<draw_radio_preset_digits, 1>},
        ArtFile{"radio/9474.bmp", bitmap<draw_radio_preset_digits, 2>},
        ArtFile{"radio/9475.bmp", bitmap<draw_radio_preset_digits, 3>},
        ArtFile{"radio/9476.bmp", bitmap<draw_radio_preset_digits, 4>},
        ArtFile{"radio/9477.bmp", bitmap<draw_radio_preset_digits, 5>},
        ArtFile{"radio/9478.bmp", bitmap<draw_radio_preset_digits, 6>},
        ArtFile{"radio/8192.bmp", bitmap<draw_radio_mode_buttons, 0>},
        ArtFile{"radio/8193.bmp", bitmap<draw_radio_mode_buttons, 1>},
        ArtFile{"radio/8194.bmp", bitmap<draw_radio_mode_buttons, 2>},
        ArtFile{"radio/8195.bmp", bitmap<draw_radio_mode_buttons, 3>},
        ArtFile{"radio/16384.bmp", bitmap<draw_radio_volume_pointer>},
        ArtFile{"radio/17672.bmp", bitmap<draw_radio_power_symbol>},
        ArtFile{"radio/click.wav", click_wav},
    };
    return files;
}

std::vector<std::string> catalogue_differences(std::span<const std::string> named) {
    // A set drops names listed twice and puts the rest in order, so each difference is reported
    // once and in sorted order within its group.
    const std::set<std::string> wanted(named.begin(), named.end());
    std::set<std::string> drawn;
    // Names are compared as exact text, so a name written with a backslash or in other letter case
    // counts as a different file and gives two lines, one from each loop below.
    for (const ArtFile& file : artwork_catalogue()) drawn.insert(file.path);
    std::vector<std::string> differences;
    for (const std::string& name : wanted) {
        if (!drawn.contains(name)) differences.push_back(name + " is named but not generated");
    }
    for (const std::string& name : drawn) {
        if (!wanted.contains(name)) differences.push_back(name + " is generated but not named");
    }
    return differences;
}

void write_artwork(const std::filesystem::path& out_dir) {
    for (const ArtFile& file : artwork_catalogue()) {
        const std::filesystem::path path = out_dir / file.path;
        std::error_code ec;
        // A directory that already exists is no error here, so the generator can run again over
        // its earlier output.
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            throw std::runtime_error("cannot create " + path.parent_path().string() + ": " +
                                     ec.message());
        }
        // Each file is drawn just before it is written, so only one file's bytes are held at a
        // time. An exception ends the loop and leaves the files written so far in place.
        write_file(path, file.contents());
    }
}

}  // namespace artgen

// Helpers of the generator's tests: a bounds-checked reader of the 8-bit
// BMP files the generator writes, fresh temporary folders, and the
// generator's whole output, written once for the test program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "canvas.h"

namespace artgen_test {

// Every access is bounds-checked, so a malformed file fails the test rather
// than reading past the buffer.
struct BmpFile {
    std::vector<std::uint8_t> bytes;
    std::uint32_t file_size = 0, reserved = 0, pixel_offset = 0;
    std::uint32_t info_size = 0, compression = 0, image_size = 0, colours_used = 0;
    std::int32_t width = 0, height = 0;
    std::uint16_t planes = 0, bit_count = 0;
    std::vector<artgen::Rgb> palette;

    std::uint8_t byte(std::size_t at) const { return bytes.at(at); }
    std::uint32_t u16(std::size_t at) const { return byte(at) | (byte(at + 1) << 8); }
    std::uint32_t u32(std::size_t at) const { return u16(at) | (u16(at + 2) << 16); }

    std::size_t stride() const { return (static_cast<std::size_t>(width) + 3) / 4 * 4; }

    std::uint8_t index_at(int x, int y) const {  // y counted from the top
        if (x < 0 || y < 0 || x >= width || y >= height) throw std::out_of_range("probe outside");
        const std::size_t row = static_cast<std::size_t>(height - 1 - y);  // stored bottom-up
        return byte(pixel_offset + row * stride() + static_cast<std::size_t>(x));
    }
    artgen::Rgb colour_at(int x, int y) const { return palette.at(index_at(x, y)); }
};

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path);
BmpFile read_bmp(const std::filesystem::path& path);

// One `ID TYPE "file"` line of a resource script.
struct ScriptLine {
    std::string id, type, file;
};

// The resource lines of an .rc script, in order; comments and blank lines
// are left out.
std::vector<ScriptLine> read_resource_script(const std::filesystem::path& rc);

// The modules' resource scripts: the .rc files in the folders at the top of
// the source tree.
std::vector<std::filesystem::path> module_resource_scripts();

// A new empty folder under the temporary directory.
std::filesystem::path fresh_dir(const std::string& name);

// The folder write_artwork wrote everything into, the first time it is
// asked for; removed when the test program ends.
const std::filesystem::path& generated_artwork();

}  // namespace artgen_test

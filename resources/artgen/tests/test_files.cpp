/*
 * Reads files back so that tests can compare them with what they expect: BMP headers and palettes,
 * and the resource lines of .rc scripts. Input that cannot be opened raises an exception, which
 * fails the calling test. The generator's output is made on the first request, in a folder with a
 * random suffix, and shared by later callers until static destruction removes it.
 */
#include "test_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>

#include "artwork.h"

namespace fs = std::filesystem;

namespace artgen_test {

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

BmpFile read_bmp(const fs::path& path) {
    BmpFile f;
    f.bytes = read_bytes(path);
    if (f.byte(0) != 'B' || f.byte(1) != 'M') throw std::runtime_error("not a BMP");
    f.file_size = f.u32(2);
    f.reserved = f.u32(6);
    f.pixel_offset = f.u32(10);
    f.info_size = f.u32(14);
    f.width = static_cast<std::int32_t>(f.u32(18));
    f.height = static_cast<std::int32_t>(f.u32(22));
    f.planes = static_cast<std::uint16_t>(f.u16(26));
    f.bit_count = static_cast<std::uint16_t>(f.u16(28));
    f.compression = f.u32(30);
    f.image_size = f.u32(34);
    f.colours_used = f.u32(46);
    // A stored count of 0 stands for the full table of an 8-bit image, 256 entries. A count too
    // large for the file ends in the out_of_range thrown by byte().
    const std::uint32_t colours = f.colours_used == 0 ? 256 : f.colours_used;
    for (std::uint32_t i = 0; i < colours; ++i) {
        // The palette follows the 14-byte file header and the info header, four bytes an entry:
        // with an info_size of 40, entry 0 is at 54 and entry 1 at 58. Entries are stored blue,
        // green, red, hence the reversed offsets.
        const std::size_t at = 14 + f.info_size + 4 * i;
        f.palette.push_back({f.byte(at + 2), f.byte(at + 1), f.byte(at)});
    }
    return f;
}

std::vector<ScriptLine> read_resource_script(const fs::path& rc) {
    std::ifstream in(rc);
    if (!in) throw std::runtime_error("cannot open " + rc.string());
    static const std::regex resource_line(R"re(^\s*([A-Za-z0-9_]+)\s+([A-Za-z0-9_]+)\s+"([^"]+)")re");
    std::vector<ScriptLine> lines;
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        // The pattern is anchored at the line start and needs two words and a quoted name, so a
        // line beginning with // does not match.
        if (std::regex_search(text, m, resource_line)) lines.push_back({m[1], m[2], m[3]});
    }
    return lines;
}

std::vector<fs::path> module_resource_scripts() {
    std::vector<fs::path> scripts;
    for (const fs::directory_entry& folder : fs::directory_iterator(ARTGEN_PROJECT_ROOT)) {
        if (!folder.is_directory()) continue;
        for (const fs::directory_entry& file : fs::directory_iterator(folder.path())) {
            if (file.is_regular_file() && file.path().extension() == ".rc") scripts.push_back(file.path());
        }
    }
    // Directory iteration has no specified order; sorting gives callers the same order on every
    // run.
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

fs::path fresh_dir(const std::string& name) {
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / (name + "_" + std::to_string(rd()));
    fs::create_directories(dir);
    return dir;
}

namespace {

struct Output {
    fs::path dir = fresh_dir("artgen_out");
    Output() { artgen::write_artwork(dir); }
    ~Output() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

}  // namespace

const fs::path& generated_artwork() {
    static const Output output;
    return output.dir;
}

}  // namespace artgen_test

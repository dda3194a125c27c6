// Pictures as PNG files.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/render/fast_deflate.h"
#include "host/render/image.h"

struct png_struct_def;  // libpng's encoder and picture records
struct png_info_def;

namespace host::render {

// Writes the picture, with its alpha channel; throws HostError when the file
// cannot be written.
void write_png(const Image& image, const std::string& path);

// A rectangle of a picture, in its pixels.
struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelBox&) const = default;
};

// The PNG file of `box` of the picture (inside it, not empty) as bytes,
// with an alpha channel only where a pixel is not opaque, its rows filtered
// by their left neighbours and compressed for speed (fast_deflate.h). It
// only reads the picture's pixels, so that a picture no one draws on any
// more may be written from any thread. Throws HostError.
std::string png_bytes(const Image& image, const PixelBox& box);

// The PNG file of `box` of `now` with every pixel that is the same in
// `before` (a picture of the same size) transparent: drawn over `before`,
// it makes `now`. Its changed pixels alone cost what a box costs to write
// and to send, the unchanged ones between them next to nothing. Opaque
// pixels with one colour made transparent (a tRNS chunk), a colour that
// none of the changed pixels has. Nothing when a pixel that changed is not
// opaque, which drawn over the old one would not replace it, or (seldom)
// when the changed pixels have every colour the writer would take. Throws
// HostError as png_bytes does, and when the pictures differ in size.
// With `counts` (the symbol counts of the last such file of the same
// picture, empty before the first), its data is written in one pass with
// codes made from them, and the counts are this file's after.
std::optional<std::string> png_bytes_of_changes(const Image& now, const Image& before, const PixelBox& box,
                                                SymbolCounts* counts = nullptr);

// A PNG file written a strip of rows at a time, so that a picture taller
// than what is worth holding whole never is: its rows come from strips
// drawn one after another.
class PngStream {
public:
    // Begins the file of a width x height picture, with an alpha channel or
    // opaque; throws HostError when it cannot be written.
    PngStream(const std::string& path, int width, int height, bool with_alpha);
    // A file left unfinished is closed and removed.
    ~PngStream();
    PngStream(const PngStream&) = delete;
    PngStream& operator=(const PngStream&) = delete;

    // Appends the first `rows` rows of the strip (at most its height), each
    // cut to the picture's width (at most the strip's); throws HostError.
    void write(const Image& strip, int rows);
    // Ends the file once all its rows are written; throws HostError.
    void finish();

private:
    [[noreturn]] void fail(const std::string& reason);

    std::string path_;
    int width_, height_;
    bool with_alpha_;
    int written_ = 0;
    std::FILE* file_ = nullptr;
    ::png_struct_def* png_ = nullptr;
    ::png_info_def* info_ = nullptr;
    std::vector<unsigned char> row_;
};

// Reads a PNG file; throws HostError when it cannot be read.
Image read_png(const std::string& path);

}  // namespace host::render

// Pictures as PNG files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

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
// written as write_png writes (the fastest compression, an alpha channel
// only where a pixel is not opaque). It only reads the picture's pixels, so
// that a picture no one draws on any more may be written from any thread.
// Throws HostError.
std::string png_bytes(const Image& image, const PixelBox& box);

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

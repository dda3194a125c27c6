// Pictures as PNG files.
#pragma once

#include <string>

#include "host/render/image.h"

namespace host::render {

// Writes the picture, with its alpha channel; throws HostError when the file
// cannot be written.
void write_png(const Image& image, const std::string& path);

// Reads a PNG file; throws HostError when it cannot be read.
Image read_png(const std::string& path);

}  // namespace host::render

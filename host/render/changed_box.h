// Where a picture changed from the one before: the box a frame of the live
// bench sends.
#pragma once

#include <optional>

#include "host/render/image.h"
#include "host/render/png_output.h"

namespace host::render {

// The box of the rows and columns in which two pictures of one size differ,
// compared by memory a row at a time (whole rows, then pixels from each end
// of the rows that differ); nothing when none does. Both pictures flushed.
std::optional<PixelBox> changed_box(const Image& now, const Image& before);

}  // namespace host::render

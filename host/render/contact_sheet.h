// A contact sheet: pictures of a gauge side by side in rows, each with a
// caption beneath, under a title.
#pragma once

#include <string>
#include <vector>

#include "host/render/image.h"

namespace host::render {

struct SheetFrame {
    Image image;
    std::string caption;
};

struct SheetLayout {
    int columns = 1;
    int rows = 1;
    int cell_width = 0, cell_height = 0;  // a picture, its caption and the gap around them
    int width = 0, height = 0;            // the whole sheet
};

// How `count` pictures of `width` x `height` are laid out: as many columns as
// keep the sheet within about 2400 pixels across (at most 8), and rows as
// needed.
SheetLayout sheet_layout(std::size_t count, int width, int height);

// The sheet of the frames (all of one size), titled. Throws
// std::invalid_argument when there are none.
Image contact_sheet(const std::string& title, const std::vector<SheetFrame>& frames);

// Where the frame of index `n` sits on a sheet of this layout: its top left
// corner.
struct SheetPoint {
    int x = 0, y = 0;
};
SheetPoint frame_origin(const SheetLayout& layout, std::size_t n);

}  // namespace host::render

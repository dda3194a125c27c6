// A contact sheet: pictures of a gauge side by side in rows, each with a
// caption beneath, under a title.
#pragma once

#include <span>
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

// How many pictures of `width` x `height` one sheet holds while it stays
// within `tallest` pixels, at most the 32767 cairo allows (at least one row).
std::size_t sheet_capacity(int width, int height, int tallest = 32767);

// The picture reduced to fit within `longest` pixels each way, proportions
// kept; one already that small is copied as it is.
Image thumbnail(const Image& image, int longest = 160);

// The sheet of the frames (all of one size), titled. Throws
// std::invalid_argument when there are none.
Image contact_sheet(const std::string& title, std::span<const SheetFrame> frames);

// A sheet of this layout drawn a piece at a time: its background, its title,
// and the frame of index `n` in a cell for pictures of `width` x `height`.
void draw_sheet_background(const Image& sheet);
void draw_sheet_title(const Image& sheet, const std::string& title);
void draw_sheet_frame(const Image& sheet, const SheetLayout& layout, std::size_t n, const SheetFrame& frame,
                      int width, int height);

// Where the frame of index `n` sits on a sheet of this layout: its top left
// corner. The title takes the rows above the first frame's corner; below
// them the sheet is its rows of cells, each cell_height tall.
struct SheetPoint {
    int x = 0, y = 0;
};
SheetPoint frame_origin(const SheetLayout& layout, std::size_t n);

// A frame, as draw_sheet_frame draws it, with its top left corner at `at`
// of `target` (a sheet or a piece of one).
void draw_sheet_frame_at(const Image& target, SheetPoint at, const SheetFrame& frame, int width, int height);

}  // namespace host::render

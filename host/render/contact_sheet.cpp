#include "host/render/contact_sheet.h"

#include <cairo.h>

#include <algorithm>
#include <stdexcept>

namespace host::render {
namespace {

constexpr int gap = 12;
constexpr int caption_height = 18;
constexpr int title_height = 30;
constexpr int widest_sheet = 2400;
constexpr int most_columns = 8;

}  // namespace

SheetLayout sheet_layout(std::size_t count, int width, int height) {
    SheetLayout layout;
    layout.cell_width = std::max(width, 1) + gap;
    layout.cell_height = std::max(height, 1) + caption_height + gap;
    const int fitting = std::max(1, (widest_sheet - gap) / layout.cell_width);
    layout.columns = static_cast<int>(std::clamp<std::size_t>(count, 1, std::min(fitting, most_columns)));
    layout.rows = static_cast<int>((std::max<std::size_t>(count, 1) + layout.columns - 1) / layout.columns);
    layout.width = gap + layout.columns * layout.cell_width;
    layout.height = title_height + gap + layout.rows * layout.cell_height;
    return layout;
}

SheetPoint frame_origin(const SheetLayout& layout, std::size_t n) {
    const int column = static_cast<int>(n % static_cast<std::size_t>(layout.columns));
    const int row = static_cast<int>(n / static_cast<std::size_t>(layout.columns));
    return {gap + column * layout.cell_width, title_height + gap + row * layout.cell_height};
}

Image contact_sheet(const std::string& title, const std::vector<SheetFrame>& frames) {
    if (frames.empty()) throw std::invalid_argument("a contact sheet needs at least one picture");
    int width = 1, height = 1;
    for (const SheetFrame& frame : frames) {
        width = std::max(width, frame.image.width());
        height = std::max(height, frame.image.height());
    }
    const SheetLayout layout = sheet_layout(frames.size(), width, height);
    Image sheet(layout.width, layout.height);
    cairo_t* cr = cairo_create(sheet.surface());
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.12);
    cairo_paint(cr);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 16);
    cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
    cairo_move_to(cr, gap, 22);
    cairo_show_text(cr, title.c_str());
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    for (std::size_t n = 0; n < frames.size(); ++n) {
        const SheetPoint at = frame_origin(layout, n);
        const Image& image = frames[n].image;
        if (!image.empty()) {
            cairo_set_source_surface(cr, image.surface(), at.x, at.y);
            cairo_paint(cr);
        }
        cairo_save(cr);
        cairo_rectangle(cr, at.x, at.y + height, width, caption_height);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
        cairo_move_to(cr, at.x, at.y + height + 14);
        cairo_show_text(cr, frames[n].caption.c_str());
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    return sheet;
}

}  // namespace host::render

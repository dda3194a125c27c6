#include "host/render/contact_sheet.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace host::render {
namespace {

constexpr int gap = 12;
constexpr int caption_height = 18;
constexpr int title_height = 30;
constexpr int widest_sheet = 2400;
constexpr int most_columns = 8;
constexpr int tallest_sheet = 32767;  // cairo's largest image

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

std::size_t sheet_capacity(int width, int height, int tallest) {
    const SheetLayout layout = sheet_layout(static_cast<std::size_t>(most_columns), width, height);
    const int rows = std::max(1, (std::min(tallest, tallest_sheet) - title_height - gap) / layout.cell_height);
    return static_cast<std::size_t>(rows) * static_cast<std::size_t>(layout.columns);
}

Image thumbnail(const Image& image, int longest) {
    if (image.empty()) return Image();
    const int width = image.width(), height = image.height();
    const double scale = std::min(1.0, static_cast<double>(std::max(longest, 1)) / std::max(width, height));
    Image small(std::max(1, static_cast<int>(std::lround(width * scale))),
                std::max(1, static_cast<int>(std::lround(height * scale))));
    cairo_t* cr = cairo_create(small.surface());
    cairo_scale(cr, static_cast<double>(small.width()) / width, static_cast<double>(small.height()) / height);
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), scale < 1.0 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // The picture's edge is padded, not faded into the nothing beyond it.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return small;
}

SheetPoint frame_origin(const SheetLayout& layout, std::size_t n) {
    const int column = static_cast<int>(n % static_cast<std::size_t>(layout.columns));
    const int row = static_cast<int>(n / static_cast<std::size_t>(layout.columns));
    return {gap + column * layout.cell_width, title_height + gap + row * layout.cell_height};
}

void draw_sheet_background(const Image& sheet) {
    cairo_t* cr = cairo_create(sheet.surface());
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.12);
    cairo_paint(cr);
    cairo_destroy(cr);
}

void draw_sheet_title(const Image& sheet, const std::string& title) {
    cairo_t* cr = cairo_create(sheet.surface());
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 16);
    cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
    cairo_move_to(cr, gap, 22);
    cairo_show_text(cr, title.c_str());
    cairo_destroy(cr);
}

void draw_sheet_frame(const Image& sheet, const SheetLayout& layout, std::size_t n, const SheetFrame& frame,
                      int width, int height) {
    draw_sheet_frame_at(sheet, frame_origin(layout, n), frame, width, height);
}

void draw_sheet_frame_at(const Image& target, SheetPoint at, const SheetFrame& frame, int width, int height) {
    cairo_t* cr = cairo_create(target.surface());
    if (!frame.image.empty()) {
        cairo_set_source_surface(cr, frame.image.surface(), at.x, at.y);
        cairo_paint(cr);
    }
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    cairo_rectangle(cr, at.x, at.y + height, width, caption_height);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    cairo_move_to(cr, at.x, at.y + height + 14);
    cairo_show_text(cr, frame.caption.c_str());
    cairo_destroy(cr);
}

Image contact_sheet(const std::string& title, std::span<const SheetFrame> frames) {
    if (frames.empty()) throw std::invalid_argument("a contact sheet needs at least one picture");
    int width = 1, height = 1;
    for (const SheetFrame& frame : frames) {
        width = std::max(width, frame.image.width());
        height = std::max(height, frame.image.height());
    }
    const SheetLayout layout = sheet_layout(frames.size(), width, height);
    Image sheet(layout.width, layout.height);
    draw_sheet_background(sheet);
    draw_sheet_title(sheet, title);
    for (std::size_t n = 0; n < frames.size(); ++n) draw_sheet_frame(sheet, layout, n, frames[n], width, height);
    return sheet;
}

}  // namespace host::render

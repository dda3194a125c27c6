#include "glyphs.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace artgen {
namespace {

// Glyphs are drawn on a 4 x 6 cell, x to the right and y downwards from the
// top-left corner.  Each stroke is a polyline; strokes are rendered with
// round caps and joins, so corners soften naturally.
constexpr double kCellWidth = 4.0;
constexpr double kCellHeight = 6.0;
constexpr double kGap = 1.5;  // space between neighbouring glyphs

using Stroke = std::vector<Vec2>;

struct Glyph {
    char c;
    std::vector<Stroke> strokes;
};

const std::vector<Glyph>& font() {
    static const std::vector<Glyph> glyphs = {
        {'N', {{{0, 6}, {0, 0}, {4, 6}, {4, 0}}}},
        {'E', {{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, {{0, 3}, {3, 3}}}},
        {'S',
         {{{4, 0.9}, {3.1, 0}, {0.9, 0}, {0, 0.9}, {0, 2.1}, {0.9, 3}, {3.1, 3}, {4, 3.9},
           {4, 5.1}, {3.1, 6}, {0.9, 6}, {0, 5.1}}}},
        {'W', {{{0, 0}, {1, 6}, {2, 2.4}, {3, 6}, {4, 0}}}},
        {'0', {{{0.9, 0}, {3.1, 0}, {4, 0.9}, {4, 5.1}, {3.1, 6}, {0.9, 6}, {0, 5.1}, {0, 0.9},
                {0.9, 0}}}},
        {'1', {{{0.8, 1.2}, {2, 0}, {2, 6}}, {{0.8, 6}, {3.2, 6}}}},
        {'2', {{{0, 0.9}, {0.9, 0}, {3.1, 0}, {4, 0.9}, {4, 2.3}, {0, 6}, {4, 6}}}},
        {'3',
         {{{0, 0.9}, {0.9, 0}, {3.1, 0}, {4, 0.9}, {4, 2.1}, {3.1, 3}, {1.4, 3}},
          {{3.1, 3}, {4, 3.9}, {4, 5.1}, {3.1, 6}, {0.9, 6}, {0, 5.1}}}},
        {'4', {{{3, 6}, {3, 0}, {0, 4.2}, {4, 4.2}}}},
        {'5', {{{4, 0}, {0, 0}, {0, 2.6}, {3.1, 2.6}, {4, 3.5}, {4, 5.1}, {3.1, 6}, {0.9, 6},
                {0, 5.1}}}},
        {'6', {{{4, 0.9}, {3.1, 0}, {0.9, 0}, {0, 0.9}, {0, 5.1}, {0.9, 6}, {3.1, 6}, {4, 5.1},
                {4, 3.7}, {3.1, 2.8}, {0.9, 2.8}, {0, 3.7}}}},
        {'7', {{{0, 0}, {4, 0}, {1.4, 6}}}},
        {'8',
         {{{0.9, 0}, {3.1, 0}, {4, 0.9}, {4, 2.1}, {3.1, 3}, {0.9, 3}, {0, 2.1}, {0, 0.9},
           {0.9, 0}},
          {{0.9, 3}, {3.1, 3}, {4, 3.9}, {4, 5.1}, {3.1, 6}, {0.9, 6}, {0, 5.1}, {0, 3.9},
           {0.9, 3}}}},
        {'9', {{{0, 5.1}, {0.9, 6}, {3.1, 6}, {4, 5.1}, {4, 0.9}, {3.1, 0}, {0.9, 0}, {0, 0.9},
                {0, 2.3}, {0.9, 3.2}, {3.1, 3.2}, {4, 2.3}}}},
    };
    return glyphs;
}

const Glyph& glyph_for(char c) {
    for (const Glyph& g : font()) {
        if (g.c == c) return g;
    }
    throw std::invalid_argument(std::string("no glyph for character '") + c + "'");
}

}  // namespace

Shape text_shape(std::string_view text, Vec2 centre, double height, double angle_degrees,
                 double stroke_width) {
    if (text.empty()) throw std::invalid_argument("empty label");
    const double scale = height / kCellHeight;
    const double text_width = static_cast<double>(text.size()) * kCellWidth +
                              static_cast<double>(text.size() - 1) * kGap;
    // Text axes after turning clockwise by the angle: "up" is the bearing
    // itself, "right" is a quarter turn further.
    const Vec2 up = bearing(angle_degrees);
    const Vec2 right = bearing(angle_degrees + 90.0);

    std::vector<Shape> strokes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const double left = static_cast<double>(i) * (kCellWidth + kGap) - text_width / 2.0;
        for (const Stroke& stroke : glyph_for(text[i]).strokes) {
            std::vector<Vec2> points;
            points.reserve(stroke.size());
            for (const Vec2 p : stroke) {
                const double u = (left + p.x) * scale;                // along the text
                const double v = (kCellHeight / 2.0 - p.y) * scale;  // above the centre line
                points.push_back(centre + right * u + up * v);
            }
            strokes.push_back(polyline(std::move(points), stroke_width));
        }
    }
    return unite(std::move(strokes));
}

}  // namespace artgen

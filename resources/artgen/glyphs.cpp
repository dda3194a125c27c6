/*
 * Turns a string into one fillable shape by looking up each character's polylines in a table,
 * mapping their points from cell units to pixels and joining the strokes. Measuring and drawing
 * share the same lookup, widths and gap, so the width used for centring agrees with where the
 * glyphs land. The table is built on first use and only read afterwards. A character missing from
 * it raises an exception in both measuring and drawing.
 */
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
// In cell units like the glyph coordinates, so it grows with the text: at height 12 the scale is 2
// and the gap is 3 pixels.
constexpr double kGap = 1.5;  // space between neighbouring glyphs

using Stroke = std::vector<Vec2>;

struct Glyph {
    char c;
    // Empty for the space; a stroke of a single point makes the dots of the point and colon.
    std::vector<Stroke> strokes;
    // Sets only how far the next glyph moves along and does not clip: the tail of Q reaches x =
    // 4.2 in a cell 4 wide.
    double width = kCellWidth;  // narrow marks (space, point) take less room
};

const std::vector<Glyph>& font() {
    // Built once, on the first call, and kept until the program ends, so references to its entries
    // stay valid as long as nothing changes the vector.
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
        // The rest of the alphabet and a few marks, for the radio's labels
        // and station captions.
        {'A', {{{0, 6}, {0, 1.5}, {1.5, 0}, {2.5, 0}, {4, 1.5}, {4, 6}}, {{0, 3.6}, {4, 3.6}}}},
        {'B',
         {{{0, 3}, {3.1, 3}, {4, 3.9}, {4, 5.1}, {3.1, 6}, {0, 6}, {0, 0}, {2.9, 0}, {3.7, 0.8},
           {3.7, 2.2}, {2.9, 3}}}},
        {'C', {{{4, 0.9}, {3.1, 0}, {0.9, 0}, {0, 0.9}, {0, 5.1}, {0.9, 6}, {3.1, 6}, {4, 5.1}}}},
        {'D', {{{0, 0}, {0, 6}, {2.4, 6}, {4, 4.4}, {4, 1.6}, {2.4, 0}, {0, 0}}}},
        {'F', {{{4, 0}, {0, 0}, {0, 6}}, {{0, 3}, {3, 3}}}},
        {'G',
         {{{4, 0.9}, {3.1, 0}, {0.9, 0}, {0, 0.9}, {0, 5.1}, {0.9, 6}, {3.1, 6}, {4, 5.1}, {4, 3.3},
           {2.2, 3.3}}}},
        {'H', {{{0, 0}, {0, 6}}, {{4, 0}, {4, 6}}, {{0, 3}, {4, 3}}}},
        {'I', {{{2, 0}, {2, 6}}, {{0.8, 0}, {3.2, 0}}, {{0.8, 6}, {3.2, 6}}}},
        {'J', {{{4, 0}, {4, 5.1}, {3.1, 6}, {0.9, 6}, {0, 5.1}}}},
        {'K', {{{0, 0}, {0, 6}}, {{4, 0}, {0, 3.8}}, {{1.4, 2.9}, {4, 6}}}},
        {'L', {{{0, 0}, {0, 6}, {4, 6}}}},
        {'M', {{{0, 6}, {0, 0}, {2, 3.4}, {4, 0}, {4, 6}}}},
        // Rounder than the zero.
        {'O', {{{1.5, 0}, {2.5, 0}, {4, 1.5}, {4, 4.5}, {2.5, 6}, {1.5, 6}, {0, 4.5}, {0, 1.5},
                {1.5, 0}}}},
        {'P', {{{0, 6}, {0, 0}, {3.1, 0}, {4, 0.9}, {4, 2.4}, {3.1, 3.3}, {0, 3.3}}}},
        {'Q', {{{0.9, 0}, {3.1, 0}, {4, 0.9}, {4, 5.1}, {3.1, 6}, {0.9, 6}, {0, 5.1}, {0, 0.9},
                {0.9, 0}},
               {{2.4, 4.3}, {4.2, 6.2}}}},
        {'R', {{{0, 6}, {0, 0}, {3.1, 0}, {4, 0.9}, {4, 2.4}, {3.1, 3.3}, {0, 3.3}}, {{2, 3.3}, {4, 6}}}},
        {'T', {{{0, 0}, {4, 0}}, {{2, 0}, {2, 6}}}},
        {'U', {{{0, 0}, {0, 5.1}, {0.9, 6}, {3.1, 6}, {4, 5.1}, {4, 0}}}},
        {'V', {{{0, 0}, {2, 6}, {4, 0}}}},
        {'X', {{{0, 0}, {4, 6}}, {{4, 0}, {0, 6}}}},
        {'Y', {{{0, 0}, {2, 3}, {4, 0}}, {{2, 3}, {2, 6}}}},
        {'Z', {{{0, 0}, {4, 0}, {0, 6}, {4, 6}}}},
        {'.', {{{0.6, 5.7}}}, 1.2},
        {':', {{{0.6, 1.8}}, {{0.6, 4.7}}}, 1.2},
        {'-', {{{0.5, 3}, {3.5, 3}}}},
        {'+', {{{0.3, 3}, {3.7, 3}}, {{2, 1.3}, {2, 4.7}}}},
        {'/', {{{0.4, 6}, {3.6, 0}}}},
        {' ', {}, 2.5},
    };
    return glyphs;
}

// Scans the table from the start and matches exactly, so lower-case letters throw. The result
// refers into the shared table and needs no copy.
const Glyph& glyph_for(char c) {
    for (const Glyph& g : font()) {
        if (g.c == c) return g;
    }
    throw std::invalid_argument(std::string("no glyph for character '") + c + "'");
}

}  // namespace

double text_width(std::string_view text, double height) {
    // Must come before the gap count: size() is unsigned, so size() - 1 on empty text would wrap
    // to a huge number.
    if (text.empty()) return 0.0;
    // One gap fewer than there are characters. "CD" has 1.5 + 4 + 4 = 9.5 cells, which at height
    // 12 gives 19 pixels.
    double cells = static_cast<double>(text.size() - 1) * kGap;
    for (const char c : text) cells += glyph_for(c).width;
    return cells * height / kCellHeight;
}

Shape text_shape(std::string_view text, Vec2 centre, double height, double angle_degrees,
                 double stroke_width) {
    if (text.empty()) throw std::invalid_argument("empty label");
    const double scale = height / kCellHeight;
    // Passing the cell height makes the scale inside text_width 1, so the result stays in cells:
    // 4.75 for "CD".
    const double half_width = text_width(text, kCellHeight) / 2.0;  // in cell units
    // Text axes after turning clockwise by the angle: "up" is the bearing
    // itself, "right" is a quarter turn further.
    const Vec2 up = bearing(angle_degrees);
    const Vec2 right = bearing(angle_degrees + 90.0);

    std::vector<Shape> strokes;
    // Left edge of the current glyph's cell, measured from the text's centre. For "CD" it starts
    // at -4.75 and D begins at 0.75, ending at 4.75.
    double left = -half_width;
    for (const char c : text) {
        const Glyph& glyph = glyph_for(c);
        for (const Stroke& stroke : glyph.strokes) {
            std::vector<Vec2> points;
            points.reserve(stroke.size());
            for (const Vec2 p : stroke) {
                const double u = (left + p.x) * scale;                // along the text
                // Flips y, which runs downwards in the cell: y = 0 becomes 3 cells above the
                // centre and y = 6 becomes 3 below.
                const double v = (kCellHeight / 2.0 - p.y) * scale;  // above the centre line
                points.push_back(centre + right * u + up * v);
            }
            // The stroke width is already in pixels and is not scaled, so changing the height
            // alone leaves the line thickness as it was.
            strokes.push_back(polyline(std::move(points), stroke_width));
        }
        // Runs for spaces too, which add no stroke but still move the next glyph along.
        left += glyph.width + kGap;
    }
    // Catches text whose glyphs all lack strokes, before unite is handed an empty list; spaces
    // beside a visible character are fine.
    if (strokes.empty()) throw std::invalid_argument("label of spaces only");
    return unite(std::move(strokes));
}

}  // namespace artgen

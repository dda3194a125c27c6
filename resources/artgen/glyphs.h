// A small stroke font for labels: the capital letters, the digits, space and
// the marks . : - + /.
#pragma once

#include <string_view>

#include "canvas.h"

namespace artgen {

// The shape of `text` drawn with strokes of `stroke_width` pixels, glyphs
// `height` pixels tall, centred on `centre`.  `angle_degrees` turns the text
// clockwise about its centre, so a label on a dial at bearing b drawn with
// angle b reads upright with its top towards the rim.
// Space, point and colon are narrower than the other glyphs.
// Throws std::invalid_argument for a character the font does not have, and
// for a text of spaces only.
Shape text_shape(std::string_view text, Vec2 centre, double height, double angle_degrees,
                 double stroke_width);

// The length along its baseline of `text` drawn `height` pixels tall, from
// the left edge of its first glyph cell to the right edge of its last
// (strokes reach half their width beyond).
double text_width(std::string_view text, double height);

}  // namespace artgen

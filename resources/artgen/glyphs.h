// A small stroke font for dial labels: the letters N, E, S, W and the digits.
#pragma once

#include <string_view>

#include "canvas.h"

namespace artgen {

// The shape of `text` drawn with strokes of `stroke_width` pixels, glyphs
// `height` pixels tall, centred on `centre`.  `angle_degrees` turns the text
// clockwise about its centre, so a label on a dial at bearing b drawn with
// angle b reads upright with its top towards the rim.
// Throws std::invalid_argument for a character the font does not have.
Shape text_shape(std::string_view text, Vec2 centre, double height, double angle_degrees,
                 double stroke_width);

}  // namespace artgen

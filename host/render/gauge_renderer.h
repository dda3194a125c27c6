// Draws a gauge as the host shows it: its element tree in depth-first order,
// each element from its record and its state after the last update.
//
// - Static images and icons: the (shown) bitmap at the element's position.
// - Needles: the bitmap turned clockwise by the needle angle about its pivot
//   (header words 6 and 7, a pixel of the bitmap), which sits on the
//   element's position (a pixel of the gauge). For a needle with a
//   nonlinearity table the host's angle is already the direction from the
//   pivot to the table point, and the bitmap's rightward axis points there.
// - Sprites: the companion bitmap (id + 3) at the element's position is the
//   area's own art and marks the area; over it, clipped to the area, the
//   texture turned counterclockwise by the rotation about the texture centre
//   (header words 6 and 7, a point of the gauge), moved by the x and y
//   values. The texture scale (words 45 and 46) is texture pixels per gauge
//   pixel: a 256-pixel texture at scale 3.2 covers 80 gauge pixels.
// - Strings: the text on one line in the record's box at the element's
//   position, centred both ways, in the record's font, weight and colours;
//   it is as large as the box's height allows, smaller when the text would
//   be wider than the box, and it is clipped to the box.
// Hidden elements are left out; the elements of their next-element lists are
// drawn. Pure black is transparent in every bitmap except the gauge
// background (the root element's), and in a string's colours: a black
// background leaves what lies beneath, black text cuts through its
// background.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/gauge_state.h"
#include "host/render/bitmap_surfaces.h"
#include "host/render/font_faces.h"
#include "host/render/image.h"

typedef struct _cairo cairo_t;

namespace host {
class Panel;
}

namespace host::render {

enum class Filter {
    nearest,  // the gauge drawn at its own size, then each pixel enlarged
    smooth,   // the gauge drawn at the picture's size: smooth bitmaps, sharp text
};

struct RenderOptions {
    double scale = 1.0;  // picture pixels per gauge pixel, more than 0
    Filter filter = Filter::nearest;
};

struct GaugeSize {
    int width = 1;
    int height = 1;
};

class GaugeRenderer {
public:
    explicit GaugeRenderer(const Panel& panel);
    ~GaugeRenderer();
    GaugeRenderer(const GaugeRenderer&) = delete;
    GaugeRenderer& operator=(const GaugeRenderer&) = delete;

    // The gauge as it is now.
    Image render(const RenderOptions& options = {});
    // The gauge as `state` (a state of this panel's gauge) shows it.
    Image render(const GaugeState& state, const RenderOptions& options = {});

    // The size of the gauge: its background bitmap's, or what its elements
    // cover when it has none.
    GaugeSize size(const GaugeState& state);

    FontFaces& fonts() { return fonts_; }

private:
    struct TextLayout {
        std::string text;
        cairo_font_face_t* face = nullptr;
        int width = 0, height = 0;
        double font_size = 0, left = 0, baseline = 0;  // relative to the box
    };

    void draw(cairo_t* cr, const GaugeState& state, double device_scale);
    void draw_image(cairo_t* cr, const ElementState& element, std::int32_t bitmap, bool opaque, double device_scale);
    void draw_needle(cairo_t* cr, const ElementState& element, bool opaque);
    void draw_sprite(cairo_t* cr, const ElementState& element, bool opaque, double device_scale);
    void draw_string(cairo_t* cr, const ElementState& element);
    const TextLayout& layout_text(cairo_t* cr, const ElementState& element, const std::string& text,
                                  cairo_font_face_t* face);

    const Panel& panel_;
    BitmapSurfaces bitmaps_;
    FontFaces fonts_;
    std::map<unsigned, TextLayout> layouts_;  // by element number
};

// Text of a string buffer (Windows code page 1252) as UTF-8, without control
// characters.
std::string text_as_utf8(const std::string& text);

}  // namespace host::render

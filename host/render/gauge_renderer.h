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
//
// A renderer is meant to draw one gauge frame after frame and keeps what
// does not change between frames: the leading elements that do not move
// (the background and what lies on it up to the first needle, string or
// sprite texture) as one picture, each string as drawn (StringRasters), and
// where each sprite texture has ink (inked_rings.h), so that a turned
// texture is composited over its rings only.
//
// It also keeps its last picture and what each element showed in it (the
// element's look: its bitmap, place, visibility, angles, offsets, text and
// colours). A frame whose elements look as they did is that picture again,
// not drawn; a frame that changed is drawn into that same picture when no
// one holds it any more (the Image returned last has been let go), else
// into the picture before it when that one is let go, and into a new one
// otherwise, so that a picture once returned never changes.
//
// A picture drawn over holds an earlier frame (the last one, or the one
// before it) whose looks are kept with it. Drawn at the picture's own size
// (scale 1 or the smooth filter), only the pixels where an element's look
// differs from that frame's are drawn again: the boxes that the changed
// elements covered then and cover now (an image or icon: its bitmap; a
// string: its box; a sprite: its area), everything drawn as a whole frame
// draws it but through a clip to those boxes. A change whose pixels have no
// box (a needle, a sprite without an area bitmap), a change of the leading
// elements kept as one picture, or boxes that cover most of the picture
// draw the whole frame.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "host/gauge_size.h"
#include "host/gauge_state.h"
#include "host/render/bitmap_surfaces.h"
#include "host/render/font_faces.h"
#include "host/render/image.h"
#include "host/render/inked_rings.h"
#include "host/render/string_rasters.h"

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

using host::GaugeSize;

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
    // Whether the last render() drew its picture; false when the elements
    // looked as in the frame before, whose picture it gave again.
    bool drew_last() const { return drew_last_; }
    // Whether the last render() drew only part of its picture (or none of
    // it: the picture held that frame already), the rest being as it was.
    bool drew_part_last() const { return drew_part_last_; }

    // The size of the gauge: its background bitmap's, or what its elements
    // cover when it has none.
    GaugeSize size(const GaugeState& state);

    // Paints the turned texture of each sprite of `state` onto `cr` (device
    // pixels at `device_scale` a gauge pixel) as a frame paints it: through
    // its area's clip and its rings, filtered bilinearly. What a turned
    // frame costs at least, beside the copy of the still background; for
    // the benchmarks.
    void paint_sprite_textures(cairo_t* cr, const GaugeState& state, double device_scale = 1.0);

    FontFaces& fonts() { return fonts_; }
    // The strings drawn so far, kept for the frames after.
    const StringRasters& strings() const { return strings_; }

private:
    // A box of device pixels, from (left, top) up to but not including
    // (right, bottom).
    struct PixelRect {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool empty() const { return right <= left || bottom <= top; }
        bool meets(const PixelRect& other) const {
            return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
        }
    };
    using Region = std::vector<PixelRect>;  // boxes that do not meet
    // The box around both.
    static PixelRect joined(const PixelRect& a, const PixelRect& b);

    // What the leading elements that do not move draw: the elements before
    // the first needle, string or sprite texture (images, icons, a sprite's
    // area art, hidden elements), each as its number and the surface drawn
    // where. Kept as one picture and copied in at the start of each frame
    // while they stay the same.
    struct BasePart {
        unsigned number = 0;
        cairo_surface_t* surface = nullptr;  // null: hidden or no bitmap
        std::int32_t x = 0, y = 0;
        bool operator==(const BasePart&) const = default;
    };
    struct BaseLayer {
        std::vector<BasePart> parts;
        double device_scale = 0;
        int width = 0, height = 0;
        Image image;
    };
    // The leading elements of one frame: their parts, the index of the
    // first element after them, and whether that one is a sprite whose area
    // art is among them.
    struct BaseOfFrame {
        std::vector<BasePart> parts;
        std::size_t end = 0;
        bool sprite_area_drawn = false;
    };

    // What an element shows, as the frame before drew it: from its state
    // and the record words the drawing reads (a needle's pivot, a sprite's
    // texture centre and scale).
    struct ElementLook {
        unsigned number = 0;
        Word kind = 0;
        std::int32_t bitmap_id = 0, shown_bitmap = 0;
        std::int32_t x = 0, y = 0;
        bool hidden = false;
        std::optional<double> needle_angle, sprite_x, sprite_y, sprite_rotation;
        std::optional<std::string> text;
        Word foreground = 0, background = 0;
        std::string font;
        Word font_weight = 0;
        std::int32_t width = 0, height = 0;
        std::int32_t offset_x = 0, offset_y = 0;
        float texture_scale_x = 0, texture_scale_y = 0;
        bool operator==(const ElementLook&) const = default;
    };
    ElementLook look_of(const ElementState& element) const;
    // A picture and the frame it holds: the looks of its elements and the
    // options it was drawn with; no looks when it holds no frame.
    struct Frame {
        Image image;
        std::vector<ElementLook> looks;
        RenderOptions options;
        bool drawn = false;  // whether it holds a frame
    };
    // Whether `looks` and `options` draw what `frame` shows.
    static bool shows(const Frame& frame, const std::vector<ElementLook>& looks, const RenderOptions& options);
    // The kept picture when no one else holds it and it has the size, or a
    // new one; the frame it holds comes with it.
    Frame& picture_for(int width, int height);

    // Where the device pixels the element draws with `look` lie, rounded out
    // to whole pixels and widened by a pixel: nothing when it draws nothing,
    // empty (no value) when that is not known.
    std::optional<std::optional<PixelRect>> bounds_of(const ElementLook& look, std::size_t index,
                                                      double device_scale, int width, int height);
    // The pixels of `frame` to draw again for `looks` (none: nothing
    // changed), or no value when the whole frame is to be drawn.
    std::optional<Region> changed_region(const Frame& frame, const std::vector<ElementLook>& looks,
                                         const BaseOfFrame& base, double device_scale);

    BaseOfFrame base_of(const GaugeState& state);
    bool base_is_kept(const BaseOfFrame& base, double device_scale, int width, int height) const;
    // Draws the frame; with a region, only through a clip to it, leaving out
    // the elements that lie wholly outside it.
    void draw(cairo_t* cr, const GaugeState& state, const std::vector<ElementLook>& looks, const BaseOfFrame& base,
              double device_scale, int width, int height, const Region* region);
    // Copies the leading elements in, drawing them again first when they
    // changed.
    void paint_base(cairo_t* cr, const GaugeState& state, const BaseOfFrame& base, double device_scale, int width,
                    int height);
    void draw_element(cairo_t* cr, const GaugeState& state, std::size_t index, double device_scale,
                      bool sprite_area_drawn);
    void draw_image(cairo_t* cr, const ElementState& element, std::int32_t bitmap, bool opaque, double device_scale);
    void draw_needle(cairo_t* cr, const ElementState& element, bool opaque);
    void draw_sprite_area(cairo_t* cr, const ElementState& element, double device_scale);
    void draw_sprite(cairo_t* cr, const ElementState& element, bool opaque, double device_scale,
                     bool area_drawn);
    // Paints the sprite's turned texture through its area's clip and its
    // rings onto `cr`.
    void paint_sprite_texture(cairo_t* cr, const ElementState& element, bool opaque, double device_scale);
    void draw_string(cairo_t* cr, const ElementState& element, double device_scale);
    const std::vector<Ring>& rings_of(cairo_surface_t* texture);

    const Panel& panel_;
    BitmapSurfaces bitmaps_;
    FontFaces fonts_;
    StringRasters strings_;
    BaseLayer base_;
    std::map<cairo_surface_t*, std::vector<Ring>> rings_;  // by texture surface
    // A sprite's turned texture as last drawn, over nothing, in the device
    // pixels of its area's box: composited again while the sprite looks
    // the same.
    struct TurnedSprite {
        ElementLook look;
        bool opaque = false;
        double device_scale = 0;
        int x = 0, y = 0;  // the box's corner, device pixels
        Image image;       // empty: the sprite has no area box
    };
    std::map<unsigned, TurnedSprite> turned_;  // by element number
    Frame last_;  // the last picture, empty before the first
    // The picture before, drawn into when the last one is still held (a
    // live bench keeps the last frame it sent to compare the next with).
    Frame spare_;
    bool drew_last_ = false;
    bool drew_part_last_ = false;
};

// Text of a string buffer (Windows code page 1252) as UTF-8, without control
// characters.
std::string text_as_utf8(const std::string& text);

}  // namespace host::render

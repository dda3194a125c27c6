/*
 * Draws a gauge's elements with cairo and hands out reference-counted pictures, redrawing as
 * little as it can. A render call turns the state into looks and compares them with the last
 * frame; if they differ, it chooses a picture to draw on and works out which boxes of it changed.
 * Drawing then copies a kept base of the leading still elements and paints the later ones over it
 * in order. The changed region must be worked out before drawing, because painting the base may
 * replace the kept one it is checked against. Turned sprites, rings of ink and text rasters are
 * kept between frames too.
 */
#include "host/render/gauge_renderer.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

#include "host/layout.h"
#include "host/panel.h"
#include "host/words.h"
#include "platform/code_page.h"

namespace host::render {
namespace {

constexpr double pi = 3.14159265358979323846;

double radians(double degrees) { return degrees * pi / 180.0; }

// A usable texture scale: finite and not near zero, otherwise 1.
double texture_scale(float value) {
    // A negative scale passes and mirrors the texture. The result is used as a divisor, so zero or
    // nearly zero must not get through.
    return std::isfinite(value) && std::fabs(value) > 1e-6f ? static_cast<double>(value) : 1.0;
}

// An angle or offset that is absent, NaN or infinite counts as 0, so that it never enters a cairo
// transformation.
double finite_or_zero(const std::optional<double>& value) {
    return value && std::isfinite(*value) ? *value : 0.0;
}

// Filter for a bitmap drawn at its own size, possibly enlarged or reduced by
// the picture's scale.
cairo_filter_t unturned_filter(double device_scale) {
    // At scale 1 source and picture pixels match one to one, so nearest copies them exactly. When
    // reducing, bilinear would look at only a few source pixels for each one drawn and skip the
    // rest, hence the better filter.
    if (device_scale == 1.0) return CAIRO_FILTER_NEAREST;
    return device_scale < 1.0 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR;
}

// Fills the surface's own rectangle of an unturned image. Its edge pixels
// are sampled padded, so that a smooth enlargement keeps an opaque edge
// opaque instead of blending it with the nothing beyond.
void fill_with_surface(cairo_t* cr, cairo_surface_t* surface, cairo_filter_t filter) {
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    cairo_fill(cr);
}

// Paints a turned surface through the current clip: the surface placed by
// the current transformation and sampled with the soft edge that
// antialiases its outline, so that cairo composites one transformed image
// over the box it covers instead of rasterising a turned rectangle's outline
// span by span.
void paint_turned_surface(cairo_t* cr, cairo_surface_t* surface) {
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
}

}  // namespace

// The smallest box around both, which may also cover pixels that lie in neither: (0,0)-(2,2) with
// (5,5)-(6,6) gives (0,0)-(6,6).
GaugeRenderer::PixelRect GaugeRenderer::joined(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Control characters, tabs and line breaks among them, are dropped, so text that is not empty can
// still give an empty result; draw_string tests the result, not the input.
std::string text_as_utf8(const std::string& text) {
    std::string utf8;
    for (unsigned char byte : text) {
        // The bytes the code page leaves undefined are C1 controls: not drawn either.
        const char32_t c = code_page::ansi_to_unit(byte);
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
        code_page::append_utf8(utf8, c);
    }
    return utf8;
}

GaugeRenderer::GaugeRenderer(const Panel& panel) : panel_(panel), bitmaps_(panel.elements()) {}

GaugeRenderer::~GaugeRenderer() = default;

Image GaugeRenderer::render(const RenderOptions& options) { return render(panel_.state(), options); }

GaugeSize GaugeRenderer::size(const GaugeState& state) { return gauge_size(panel_, state); }

// Equal looks are taken to mean equal pixels. Whatever drawing reads for an element, from the
// state or from its record, must therefore be copied here, or a change in it would leave an old
// picture showing.
GaugeRenderer::ElementLook GaugeRenderer::look_of(const ElementState& element) const {
    ElementLook look;
    look.number = element.number;
    look.kind = element.kind;
    look.bitmap_id = element.bitmap_id;
    look.shown_bitmap = element.shown_bitmap;
    look.x = element.x;
    look.y = element.y;
    look.hidden = element.hidden;
    look.needle_angle = element.needle_angle;
    look.sprite_x = element.sprite_x;
    look.sprite_y = element.sprite_y;
    look.sprite_rotation = element.sprite_rotation;
    look.text = element.text;
    look.foreground = element.foreground;
    look.background = element.background;
    look.font = element.font;
    look.font_weight = element.font_weight;
    look.width = element.width;
    look.height = element.height;
    // These values are read from the element's record and are not in its state, so they are
    // fetched here for a change in them to count as a change of look.
    if (element.kind == layout::element::needle || element.kind == layout::element::sprite) {
        // Element numbers start at 1, so number 1 is entry 0 of the model.
        const Words record(panel_.model().elements.at(element.number - 1).address);
        look.offset_x = record.signed_word(layout::element::offset_x);
        look.offset_y = record.signed_word(layout::element::offset_y);
        if (element.kind == layout::element::sprite) {
            look.texture_scale_x = record.float_word(layout::sprite::texture_scale_x);
            look.texture_scale_y = record.float_word(layout::sprite::texture_scale_y);
        }
    }
    return look;
}

// A frame counts only once it is marked drawn, so a picture whose drawing was broken off by an
// exception is not handed out as finished.
bool GaugeRenderer::shows(const Frame& frame, const std::vector<ElementLook>& looks, const RenderOptions& options) {
    return frame.drawn && !frame.image.empty() && options.scale == frame.options.scale &&
           options.filter == frame.options.filter && frame.looks == looks;
}

// Makes last_ a picture of this size that nobody outside holds, and returns it. A reference count
// of 1 means that each Image given to a caller has been let go. A reused picture still has its old
// pixels, with the looks that describe them; it may be the frame before the last, so changes must
// be measured against its own looks and not the newest ones.
GaugeRenderer::Frame& GaugeRenderer::picture_for(int width, int height) {
    auto free_of_size = [&](const Frame& frame) {
        return !frame.image.empty() && cairo_surface_get_reference_count(frame.image.surface()) == 1 &&
               frame.image.width() == width && frame.image.height() == height;
    };
    if (free_of_size(last_)) return last_;
    if (free_of_size(spare_)) {
        // The picture before the last, let go (the frame shown before the
        // last one is no longer kept): what its last holder did with it
        // comes before what is drawn now.
        std::atomic_thread_fence(std::memory_order_acquire);
        // The newest picture becomes the spare with its looks intact, so that a later frame can be
        // drawn over it once its holder lets go.
        std::swap(last_, spare_);
        return last_;
    }
    // The old spare is dropped here; a caller still holding that surface keeps it alive through
    // its own reference. The new frame is not marked drawn, so it gets no changed region and is
    // drawn whole.
    spare_ = std::move(last_);
    last_ = Frame{Image(width, height), {}, {}, false};
    return last_;
}

Image GaugeRenderer::render(const GaugeState& state, const RenderOptions& options) {
    // Written as a negation so that NaN, which fails every comparison, is refused as well;
    // infinity passes this test and is caught by the second.
    if (!(options.scale > 0.0) || !std::isfinite(options.scale))
        throw std::invalid_argument("the picture scale must be more than 0");
    std::vector<ElementLook> looks;
    looks.reserve(state.elements.size());
    for (const ElementState& element : state.elements) looks.push_back(look_of(element));
    drew_last_ = !shows(last_, looks, options);
    drew_part_last_ = false;
    // The caller gets the same surface under one more reference. That reference is what stops
    // picture_for from drawing over the picture while the caller still has it.
    if (!drew_last_) return Image(cairo_surface_reference(last_.image.surface()));

    const GaugeSize gauge = size(state);
    auto scaled = [&options](int length) {
        // A length of 3 at scale 0.1 rounds to 0 and is raised to 1, so a tiny scale never gives a
        // picture without pixels.
        return static_cast<int>(std::clamp(std::lround(length * options.scale), 1L, 16384L));
    };
    // Smooth pictures are drawn straight at the wanted scale. With the other filter, and a scale
    // that is not 1, the gauge is drawn at its own size first and its pixels are enlarged
    // afterwards.
    const bool direct = options.filter == Filter::smooth || options.scale == 1.0;
    const double device_scale = direct ? options.scale : 1.0;
    const BaseOfFrame base = base_of(state);

    if (direct) {
        Frame& target = picture_for(scaled(gauge.width), scaled(gauge.height));
        std::optional<Region> region;
        // The size alone does not prove the scale is the same: a gauge 100 wide is 100 pixels wide
        // at both 1.0 and 1.001, yet its elements fall differently.
        if (target.drawn && target.options.scale == options.scale && target.options.filter == options.filter)
            region = changed_region(target, looks, base, device_scale);
        drew_part_last_ = region.has_value();
        // What the picture holds is unknown until it is drawn.
        target.drawn = false;
        // No region means draw everything, while an empty region means the picture already shows
        // these looks. That happens when the state goes from A to B and back to A and the reused
        // spare still holds A.
        if (!region || !region->empty()) {
            cairo_t* cr = cairo_create(target.image.surface());
            cairo_scale(cr, device_scale, device_scale);
            draw(cr, state, looks, base, device_scale, target.image.width(), target.image.height(),
                 region ? &*region : nullptr);
            cairo_destroy(cr);
        }
    } else {
        Image drawn(gauge.width, gauge.height);
        cairo_t* cr = cairo_create(drawn.surface());
        draw(cr, state, looks, base, device_scale, drawn.width(), drawn.height(), nullptr);
        cairo_destroy(cr);
        // Each gauge pixel enlarged (or reduced) to the picture's scale.
        Frame& target = picture_for(scaled(gauge.width), scaled(gauge.height));
        target.drawn = false;
        cr = cairo_create(target.image.surface());
        // The factors come from the rounded size, so that the drawing fills the picture exactly: a
        // width of 101 at scale 1.5 becomes 152 pixels, and the factor is 152/101, not 1.5.
        cairo_scale(cr, static_cast<double>(target.image.width()) / gauge.width,
                    static_cast<double>(target.image.height()) / gauge.height);
        cairo_set_source_surface(cr, drawn.surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        // The picture may hold an older frame; replacing its pixels, transparent ones included,
        // keeps that frame from showing through.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    // picture_for made the picture drawn into the last one.
    last_.looks = std::move(looks);
    last_.options = options;
    last_.drawn = true;
    return Image(cairo_surface_reference(last_.image.surface()));
}

// Gives the device pixels an element can touch, as a box whose right and bottom are exclusive. The
// outer optional is unset when the element may reach anywhere; the inner one is empty when it
// touches no pixel. Callers must test the outer one first.
std::optional<std::optional<GaugeRenderer::PixelRect>> GaugeRenderer::bounds_of(const ElementLook& look,
                                                                                 std::size_t index,
                                                                                 double device_scale, int width,
                                                                                 int height) {
    // Returning this sets the outer optional around an empty inner one, which is a different
    // answer from returning std::nullopt.
    const std::optional<PixelRect> nothing;
    if (look.hidden) return nothing;
    double left = look.x, top = look.y, right = look.x, bottom = look.y;
    switch (look.kind) {
        case layout::element::static_image:
        case layout::element::icon: {
            const std::int32_t id = look.kind == layout::element::icon ? look.shown_bitmap : look.bitmap_id;
            cairo_surface_t* surface = bitmaps_.surface(id, index == 0);
            if (!surface) return nothing;
            right += cairo_image_surface_get_width(surface);
            bottom += cairo_image_surface_get_height(surface);
            break;
        }
        case layout::element::string:
            if (look.width <= 0 || look.height <= 0) return nothing;
            right += look.width;
            bottom += look.height;
            break;
        case layout::element::sprite: {
            // The area's art and the texture clipped to it; without an
            // area bitmap the texture goes wherever it turns.
            cairo_surface_t* area = bitmaps_.surface(look.bitmap_id + 3, false);
            if (!area) return std::nullopt;
            right += cairo_image_surface_get_width(area);
            bottom += cairo_image_surface_get_height(area);
            break;
        }
        default: return std::nullopt;  // a needle turns anywhere about its pivot
    }
    // A pixel more each way for a smoothly scaled edge's reach.
    PixelRect box{static_cast<int>(std::max(std::floor(left * device_scale) - 1, 0.0)),
                  static_cast<int>(std::max(std::floor(top * device_scale) - 1, 0.0)),
                  static_cast<int>(std::min(std::ceil(right * device_scale) + 1, static_cast<double>(width))),
                  static_cast<int>(std::min(std::ceil(bottom * device_scale) + 1, static_cast<double>(height)))};
    // At scale 1.5 an element at x 10 and 20 wide spans 15 to 45, so its box runs from 14 to 46.
    // One wholly outside the picture is clamped to an empty box and counts as touching nothing.
    if (box.empty()) return nothing;
    return box;
}

// Finds boxes covering every pixel in which the frame's picture may differ from the new looks, or
// nothing when the whole frame must be drawn. Looks are paired by position, so a different number
// of elements rules out a comparison.
std::optional<GaugeRenderer::Region> GaugeRenderer::changed_region(const Frame& frame,
                                                                   const std::vector<ElementLook>& looks,
                                                                   const BaseOfFrame& base, double device_scale) {
    const int width = frame.image.width(), height = frame.image.height();
    if (frame.looks.size() != looks.size() || !base_is_kept(base, device_scale, width, height)) return std::nullopt;
    Region region;
    for (std::size_t n = 0; n < looks.size(); ++n) {
        if (frame.looks[n] == looks[n]) continue;
        const auto before = bounds_of(frame.looks[n], n, device_scale, width, height);
        const auto now = bounds_of(looks[n], n, device_scale, width, height);
        if (!before || !now) return std::nullopt;
        // The element shows in neither frame, for instance when the text of a hidden string
        // changed.
        if (!*before && !*now) continue;
        // Both places need drawing: the old one to uncover what lay beneath the element, the new
        // one to show it.
        PixelRect box = *before ? **before : **now;
        if (*before && *now) box = joined(box, **now);
        // The boxes of the region that this one meets are joined into it,
        // so that the region's boxes never overlap.
        for (auto it = region.begin(); it != region.end();) {
            if (it->meets(box)) {
                box = joined(box, *it);
                region.erase(it);
                // The grown box may now meet one already passed, so the search starts again. With
                // x and y ranges, take a new box 0-10, 5-15 and a region of 25-30, 0-10 and 8-28,
                // 12-20. The new box misses the first and joins the second into 0-28, 5-20, which
                // does meet the first. Each restart follows an erase, so the loop ends.
                it = region.begin();
            } else {
                ++it;
            }
        }
        region.push_back(box);
    }
    // Drawing most of the picture through a clip saves nothing.
    long area = 0;
    for (const PixelRect& box : region)
        area += static_cast<long>(box.right - box.left) * (box.bottom - box.top);
    // In a picture of 200 by 100, a region of more than 10000 pixels means a whole redraw. The
    // boxes lie inside the picture and do not overlap, and its sides are at most 16384, so twice
    // the area is at most 536870912 and fits even a 32-bit long.
    if (2 * area > static_cast<long>(width) * height) return std::nullopt;
    // A bitmap turned or scaled as it is painted is sampled a little
    // differently from one box of pixels to another (the compositor rounds
    // the transformation from where a box starts): where such an element
    // reaches into the region, the whole frame is drawn. Strings, bitmaps at
    // their own size and turned sprites are copied in whole pixels.
    for (std::size_t n = base.end; n < looks.size() && !region.empty(); ++n) {
        const ElementLook& look = looks[n];
        // A sprite qualifies only with an area bitmap, since its turned texture is then kept as an
        // image of its own. Its area art must also be copied unscaled, either because the scale is
        // 1 or because the base already holds it.
        const bool copied_whole = look.kind == layout::element::string ||
                                  ((look.kind == layout::element::static_image || look.kind == layout::element::icon) &&
                                   device_scale == 1.0) ||
                                  (look.kind == layout::element::sprite &&
                                   bitmaps_.surface(look.bitmap_id + 3, false) &&
                                   (device_scale == 1.0 || (n == base.end && base.sprite_area_drawn)));
        if (copied_whole) continue;
        const auto bounds = bounds_of(look, n, device_scale, width, height);
        // A visible needle, or a sprite without an area bitmap, has no bounds, so while one stands
        // after the base any visible change draws the whole frame.
        if (!bounds) return std::nullopt;
        if (*bounds && std::any_of(region.begin(), region.end(), [&](const PixelRect& box) { return box.meets(**bounds); }))
            return std::nullopt;
    }
    return region;
}

// Collects the leading run of hidden elements, static images and icons, and the area art of a
// sprite that comes right after them. The first string, needle or visible sprite ends the run, as
// later elements must be painted over it. For a background, an icon, a sprite and a needle, end is
// 2 and there are three parts: the sprite's art is in the base, but its texture is still drawn
// each time.
GaugeRenderer::BaseOfFrame GaugeRenderer::base_of(const GaugeState& state) {
    BaseOfFrame base;
    for (; base.end < state.elements.size(); ++base.end) {
        const ElementState& element = state.elements[base.end];
        if (element.hidden) {
            // A hidden element still adds a part, with no surface, so that showing it again makes
            // the parts differ and the base is rebuilt.
            base.parts.push_back({element.number, nullptr, 0, 0});
            continue;
        }
        const bool background = base.end == 0;
        if (element.kind == layout::element::static_image || element.kind == layout::element::icon) {
            const std::int32_t id = element.kind == layout::element::icon ? element.shown_bitmap : element.bitmap_id;
            base.parts.push_back({element.number, bitmaps_.surface(id, background), element.x, element.y});
            continue;
        }
        if (element.kind == layout::element::sprite) {
            base.parts.push_back(
                {element.number, bitmaps_.surface(element.bitmap_id + 3, false), element.x, element.y});
            // Set even if the area bitmap is missing; then neither the base nor draw_sprite paints
            // any area art.
            base.sprite_area_drawn = true;
        }
        break;
    }
    return base;
}

// Tells whether the one kept base image fits this frame. A frame without base parts never matches,
// because paint_base keeps no image for it, so such a frame is drawn whole.
bool GaugeRenderer::base_is_kept(const BaseOfFrame& base, double device_scale, int width, int height) const {
    return !base_.image.empty() && base_.parts == base.parts && base_.device_scale == device_scale &&
           base_.width == width && base_.height == height;
}

// Paints the base and then the remaining elements in order, later ones on top. With a region, a
// clip leaves every pixel outside it as the earlier frame drew it, which is right only if the
// region covers all that changed.
void GaugeRenderer::draw(cairo_t* cr, const GaugeState& state, const std::vector<ElementLook>& looks,
                         const BaseOfFrame& base, double device_scale, int width, int height, const Region* region) {
    if (region) {
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        // The boxes are in device pixels while the context is scaled. Cairo transforms path points
        // as they are added, so putting the matrix back before the clip does not move them.
        cairo_identity_matrix(cr);
        for (const PixelRect& box : *region)
            cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
        cairo_set_matrix(cr, &matrix);
        cairo_clip(cr);
    }
    paint_base(cr, state, base, device_scale, width, height);
    for (std::size_t index = base.end; index < state.elements.size(); ++index) {
        if (region) {
            // An element whose pixels lie outside the region changes none
            // of the pixels drawn.
            const auto bounds = bounds_of(looks[index], index, device_scale, width, height);
            if (bounds &&
                (!*bounds || std::none_of(region->begin(), region->end(),
                                          [&](const PixelRect& box) { return box.meets(**bounds); })))
                continue;
        }
        // The sprite just after the base already has its area art there; painting it twice would
        // make its half-transparent pixels denser.
        draw_element(cr, state, index, device_scale, index == base.end && base.sprite_area_drawn);
    }
}

// Rebuilds the base image if it no longer fits, then copies it over the picture, within the clip
// if there is one. The rebuild draws through a context of its own, so the base is complete even
// when only a small region is being redrawn.
void GaugeRenderer::paint_base(cairo_t* cr, const GaugeState& state, const BaseOfFrame& base, double device_scale,
                               int width, int height) {
    if (base.parts.empty()) {
        // No base to copy over the whole picture: what this frame leaves
        // undrawn must not keep the last frame's pixels.
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        return;
    }
    if (!base_is_kept(base, device_scale, width, height)) {
        base_.parts = base.parts;
        base_.device_scale = device_scale;
        base_.width = width;
        base_.height = height;
        base_.image = Image(width, height);
        cairo_t* own = cairo_create(base_.image.surface());
        cairo_scale(own, device_scale, device_scale);
        for (std::size_t index = 0; index < base.end; ++index) draw_element(own, state, index, device_scale, false);
        // base.end is a valid index here, because the flag is set only when base_of stopped at a
        // sprite.
        if (base.sprite_area_drawn) draw_sprite_area(own, state.elements[base.end], device_scale);
        cairo_destroy(own);
    }
    cairo_save(cr);
    // The base image is already in device pixels, so it is copied without the context's scale. The
    // source operator also replaces old pixels where the base is transparent.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, base_.image.surface(), 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The first element is the background, and its bitmap is asked for as opaque. An element of a kind
// not listed draws nothing.
void GaugeRenderer::draw_element(cairo_t* cr, const GaugeState& state, std::size_t index, double device_scale,
                                 bool sprite_area_drawn) {
    const ElementState& element = state.elements[index];
    if (element.hidden) return;
    const bool background = index == 0;
    switch (element.kind) {
        case layout::element::static_image:
            draw_image(cr, element, element.bitmap_id, background, device_scale);
            break;
        case layout::element::icon:
            draw_image(cr, element, element.shown_bitmap, background, device_scale);
            break;
        case layout::element::needle: draw_needle(cr, element, background); break;
        case layout::element::sprite:
            draw_sprite(cr, element, background, device_scale, sprite_area_drawn);
            break;
        case layout::element::string: draw_string(cr, element, device_scale); break;
    }
}

void GaugeRenderer::draw_image(cairo_t* cr, const ElementState& element, std::int32_t bitmap, bool opaque,
                               double device_scale) {
    cairo_surface_t* surface = bitmaps_.surface(bitmap, opaque);
    if (!surface) return;
    cairo_save(cr);
    cairo_translate(cr, element.x, element.y);
    fill_with_surface(cr, surface, unturned_filter(device_scale));
    cairo_restore(cr);
}

void GaugeRenderer::draw_needle(cairo_t* cr, const ElementState& element, bool opaque) {
    cairo_surface_t* surface = bitmaps_.surface(element.bitmap_id, opaque);
    if (!surface) return;
    const Words record(panel_.model().elements.at(element.number - 1).address);
    const double pivot_x = record.signed_word(layout::element::offset_x) + 0.5;
    const double pivot_y = record.signed_word(layout::element::offset_y) + 0.5;
    cairo_save(cr);
    // The pivot pixel's centre on the position pixel's centre.
    cairo_translate(cr, element.x + 0.5, element.y + 0.5);
    // Cairo's y axis points down, so a positive angle turns the needle clockwise.
    cairo_rotate(cr, radians(finite_or_zero(element.needle_angle)));
    // The calls apply to the bitmap in reverse: its pivot moves to the origin, it is turned, then
    // it is put in place. With an offset of 4 and x 100, an unturned bitmap starts at 100.5 - 4.5
    // = 96, a whole pixel.
    cairo_translate(cr, -pivot_x, -pivot_y);
    paint_turned_surface(cr, surface);
    cairo_restore(cr);
}

void GaugeRenderer::draw_sprite_area(cairo_t* cr, const ElementState& element, double device_scale) {
    cairo_surface_t* area = bitmaps_.surface(element.bitmap_id + 3, false);
    if (!area) return;
    cairo_save(cr);
    cairo_translate(cr, element.x, element.y);
    fill_with_surface(cr, area, unturned_filter(device_scale));
    cairo_restore(cr);
}

// Works the rings out once per surface and keeps them by its address, so an entry holds only while
// that surface lives with its pixels unchanged. A reduced texture is a surface of its own and has
// its own entry.
const std::vector<Ring>& GaugeRenderer::rings_of(cairo_surface_t* texture) {
    auto found = rings_.find(texture);
    if (found == rings_.end()) found = rings_.emplace(texture, inked_rings(texture)).first;
    return found->second;
}

// With an area bitmap, the turned texture is painted into a kept image the size of the area's box
// and copied from there in whole pixels. It therefore looks the same through any clip, and is
// painted again only when its look, scale or place changes.
void GaugeRenderer::draw_sprite(cairo_t* cr, const ElementState& element, bool opaque, double device_scale,
                                bool area_drawn) {
    if (!area_drawn) draw_sprite_area(cr, element, device_scale);
    cairo_surface_t* area = bitmaps_.surface(element.bitmap_id + 3, false);
    if (!area) {
        paint_sprite_texture(cr, element, opaque, device_scale);
        return;
    }
    // The area's box in device pixels, whole pixels around it.
    double left = element.x, top = element.y;
    double right = element.x + cairo_image_surface_get_width(area), bottom = element.y + cairo_image_surface_get_height(area);
    cairo_user_to_device(cr, &left, &top);
    cairo_user_to_device(cr, &right, &bottom);
    // At scale 1.5 an area at x 10 and 21 wide spans 15 to 46.5, which gives x 15 and a width of
    // 32.
    const int x = static_cast<int>(std::floor(std::min(left, right)));
    const int y = static_cast<int>(std::floor(std::min(top, bottom)));
    const int width = static_cast<int>(std::ceil(std::max(left, right))) - x;
    const int height = static_cast<int>(std::ceil(std::max(top, bottom))) - y;
    if (width <= 0 || height <= 0) return;

    // One image is kept per element number; a new entry has an empty image, which forces the first
    // painting below.
    TurnedSprite& turned = turned_[element.number];
    const ElementLook look = look_of(element);
    if (turned.image.empty() || !(turned.look == look) || turned.opaque != opaque ||
        turned.device_scale != device_scale || turned.x != x || turned.y != y || turned.image.width() != width ||
        turned.image.height() != height) {
        turned.look = look;
        turned.opaque = opaque;
        turned.device_scale = device_scale;
        turned.x = x;
        turned.y = y;
        turned.image = Image(width, height);
        cairo_t* own = cairo_create(turned.image.surface());
        // The shift comes before the scale because x and y are device pixels; after the scale they
        // would be multiplied by it.
        cairo_translate(own, -x, -y);
        cairo_scale(own, device_scale, device_scale);
        paint_sprite_texture(own, element, opaque, device_scale);
        cairo_destroy(own);
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, turned.image.surface(), x, y);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Paints only the textures of visible sprites that have a rotation, without their area art or any
// other element.
void GaugeRenderer::paint_sprite_textures(cairo_t* cr, const GaugeState& state, double device_scale) {
    for (std::size_t index = 0; index < state.elements.size(); ++index) {
        const ElementState& element = state.elements[index];
        if (element.kind == layout::element::sprite && !element.hidden && element.sprite_rotation)
            paint_sprite_texture(cr, element, index == 0, device_scale);
    }
}

// Paints the turned texture, clipped to the area's box if there is an area bitmap. The state saved
// here holds that clip, so each way out must restore it or the clip would stay on for later
// elements.
void GaugeRenderer::paint_sprite_texture(cairo_t* cr, const ElementState& element, bool opaque, double device_scale) {
    cairo_save(cr);
    if (cairo_surface_t* area = bitmaps_.surface(element.bitmap_id + 3, false)) {
        cairo_rectangle(cr, element.x, element.y, cairo_image_surface_get_width(area),
                        cairo_image_surface_get_height(area));
        cairo_clip(cr);
    }
    cairo_surface_t* texture = bitmaps_.surface(element.bitmap_id, opaque);
    if (!texture) {
        cairo_restore(cr);
        return;
    }
    const Words record(panel_.model().elements.at(element.number - 1).address);
    // The centre is measured from the gauge's origin; the element's own x and y place only the
    // area and its clip.
    const double centre_x = record.signed_word(layout::element::offset_x) + finite_or_zero(element.sprite_x);
    const double centre_y = record.signed_word(layout::element::offset_y) + finite_or_zero(element.sprite_y);
    // Gauge pixels per texture pixel.
    const double across = 1.0 / texture_scale(record.float_word(layout::sprite::texture_scale_x));
    const double down = 1.0 / texture_scale(record.float_word(layout::sprite::texture_scale_y));
    const int texture_width = cairo_image_surface_get_width(texture);
    const int texture_height = cairo_image_surface_get_height(texture);

    // A texture shown much smaller than it is gets reduced once with a box
    // filter, so that turning it each frame samples a picture of about the
    // size it is shown at.
    const double shown_across = std::fabs(across) * device_scale, shown_down = std::fabs(down) * device_scale;
    cairo_surface_t* source = texture;
    // A texture 200 wide with a texture scale of 4 is shown at 0.25, so at device scale 1 it is
    // reduced to 50 pixels, and source_across becomes 0.25 * 200 / 50 = 1. The shown size stays
    // the same whichever source is used. An axis shown enlarged keeps its full size, and an opaque
    // texture is not reduced.
    if (shown_across < 0.75 || shown_down < 0.75) {
        const int width = std::max(1, static_cast<int>(std::lround(texture_width * std::min(shown_across, 1.0))));
        const int height = std::max(1, static_cast<int>(std::lround(texture_height * std::min(shown_down, 1.0))));
        if (cairo_surface_t* reduced = opaque ? nullptr : bitmaps_.reduced(element.bitmap_id, width, height))
            source = reduced;
    }
    const int source_width = cairo_image_surface_get_width(source);
    const int source_height = cairo_image_surface_get_height(source);
    const double source_across = across * texture_width / source_width;
    const double source_down = down * texture_height / source_height;

    // Only the rings that hold the texture's ink can change: composited
    // there alone, whatever the angle.
    const std::vector<Ring>& rings = rings_of(source);
    // A texture without ink would change no pixel.
    if (rings.empty()) {
        cairo_restore(cr);
        return;
    }
    cairo_translate(cr, centre_x, centre_y);
    TurnedTexture turned{0, 0, source_across * device_scale, source_down * device_scale};
    // After the translation the user point 0,0 is the texture's centre, so this gives its place in
    // device pixels of the surface being drawn on, which may be the sprite's own shifted image.
    cairo_user_to_device(cr, &turned.centre_x, &turned.centre_y);
    clip_to_rings(cr, rings, turned);

    // Negated, so a positive rotation turns the sprite anticlockwise, the opposite way to a
    // needle.
    cairo_rotate(cr, -radians(finite_or_zero(element.sprite_rotation)));
    cairo_scale(cr, source_across, source_down);
    cairo_translate(cr, -source_width / 2.0, -source_height / 2.0);
    paint_turned_surface(cr, source);
    cairo_restore(cr);
}

void GaugeRenderer::draw_string(cairo_t* cr, const ElementState& element, double device_scale) {
    if (element.width <= 0 || element.height <= 0) return;
    StringLook look;
    // Only the low 24 bits of a colour count, so a set top byte does not get past the
    // black-on-black test below.
    look.foreground = element.foreground & 0x00FFFFFFu;
    look.background = element.background & 0x00FFFFFFu;
    if (look.foreground == 0 && look.background == 0) return;  // black on black: nothing shows
    look.text = element.text ? text_as_utf8(*element.text) : std::string();
    // Without drawable text no font is looked up, but the string still goes on to be rastered with
    // its colours and size.
    look.face = look.text.empty() ? nullptr : fonts_.face(element.font, static_cast<int>(element.font_weight));
    look.width = element.width;
    look.height = element.height;
    look.device_scale = device_scale;
    // The picture is kept in device pixels from the one the box's corner
    // falls in.
    double x = element.x, y = element.y;
    cairo_user_to_device(cr, &x, &y);
    // At scale 1.5 an x of 11 falls at 16.5: the raster is placed at pixel 16 and drawn with an
    // offset of 0.5. The look holds only that fraction, so a move by whole device pixels leaves it
    // unchanged.
    const double pixel_x = std::floor(x), pixel_y = std::floor(y);
    look.offset_x = x - pixel_x;
    look.offset_y = y - pixel_y;
    const Image& raster = strings_.raster(look);

    cairo_save(cr);
    // The raster was made for the device scale, so the context's own scale must not be applied to
    // it again.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, raster.surface(), pixel_x, pixel_y);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace host::render

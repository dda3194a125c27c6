#include "host/render/string_rasters.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace host::render {
namespace {

void set_colour(cairo_t* cr, Word bbggrr) {
    cairo_set_source_rgb(cr, (bbggrr & 0xFF) / 255.0, ((bbggrr >> 8) & 0xFF) / 255.0,
                         ((bbggrr >> 16) & 0xFF) / 255.0);
}

void mix(std::size_t& seed, std::size_t value) { seed ^= value + 0x9E3779B9u + (seed << 6) + (seed >> 2); }

// Where the text goes in its box: as large as the box's height allows,
// smaller when it would be wider than the box, centred both ways.
struct TextPlacement {
    double font_size = 0, left = 0, baseline = 0;  // relative to the box
};

TextPlacement place_text(cairo_t* cr, const StringLook& look) {
    // Measured at a reference size; without hinted metrics they scale evenly.
    constexpr double reference = 100.0;
    cairo_set_font_face(cr, look.face);
    cairo_set_font_size(cr, reference);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, look.text.c_str(), &extents);
    const double line = font.ascent + font.descent;
    double size = line > 0 ? reference * look.height / line : look.height;
    if (extents.x_advance > 0) size = std::min(size, reference * look.width / extents.x_advance);
    TextPlacement placement;
    placement.font_size = std::max(size, 0.5);
    const double ratio = placement.font_size / reference;
    placement.left = (look.width - extents.x_advance * ratio) / 2.0;
    placement.baseline = (look.height - line * ratio) / 2.0 + font.ascent * ratio;
    return placement;
}

}  // namespace

std::size_t StringLookHash::operator()(const StringLook& look) const {
    std::size_t seed = std::hash<std::string>{}(look.text);
    mix(seed, std::hash<const void*>{}(look.face));
    mix(seed, static_cast<std::size_t>(look.width) * 31u + static_cast<std::size_t>(look.height));
    mix(seed, look.foreground);
    mix(seed, look.background);
    mix(seed, std::hash<double>{}(look.device_scale));
    mix(seed, std::hash<double>{}(look.offset_x));
    mix(seed, std::hash<double>{}(look.offset_y));
    return seed;
}

StringRasters::StringRasters(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

const Image& StringRasters::raster(const StringLook& look) {
    if (auto found = entries_.find(look); found != entries_.end()) {
        order_.splice(order_.begin(), order_, found->second);
        return found->second->image;
    }
    if (order_.size() >= capacity_) {
        entries_.erase(order_.back().look);
        order_.pop_back();
    }
    order_.push_front({look, draw(look)});
    entries_.emplace(look, order_.begin());
    return order_.front().image;
}

Image StringRasters::draw(const StringLook& look) {
    ++drawn_;
    const double scale = look.device_scale;
    Image image(static_cast<int>(std::ceil(look.offset_x + look.width * scale)),
                static_cast<int>(std::ceil(look.offset_y + look.height * scale)));
    cairo_t* cr = cairo_create(image.surface());
    cairo_font_options_t* font_options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(font_options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(font_options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_antialias(font_options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, font_options);
    cairo_font_options_destroy(font_options);

    cairo_translate(cr, look.offset_x, look.offset_y);
    cairo_scale(cr, scale, scale);
    cairo_rectangle(cr, 0, 0, look.width, look.height);
    cairo_clip(cr);
    const Word foreground = look.foreground & 0x00FFFFFFu;
    const Word background = look.background & 0x00FFFFFFu;
    if (background != 0) {
        set_colour(cr, background);
        cairo_paint(cr);
    }
    if (look.face && !look.text.empty()) {
        const TextPlacement placement = place_text(cr, look);
        cairo_set_font_size(cr, placement.font_size);
        if (foreground == 0) {
            // Black text lets what is beneath show through its background.
            cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
            cairo_set_source_rgb(cr, 0, 0, 0);
        } else {
            set_colour(cr, foreground);
        }
        cairo_move_to(cr, placement.left, placement.baseline);
        cairo_show_text(cr, look.text.c_str());
    }
    cairo_destroy(cr);
    return image;
}

}  // namespace host::render

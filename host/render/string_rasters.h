// String elements drawn once and kept as pictures: the box with its
// background and its text, keyed by everything that changes those pixels
// (text, font, box size, colours, the device scale and where the box falls
// between device pixels). A frame whose texts did not change composites the
// kept picture instead of laying out and drawing text. The least recently
// used picture goes when the cache is full, so memory stays bounded however
// many texts a gauge shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "host/abi.h"
#include "host/render/image.h"

typedef struct _cairo_font_face cairo_font_face_t;

namespace host::render {

// What a string element shows; black colours are transparent: a black
// background leaves what lies beneath, black text cuts through its
// background.
struct StringLook {
    std::string text;                  // UTF-8
    cairo_font_face_t* face = nullptr;  // null: no text, the background only
    std::int32_t width = 0, height = 0;  // the box, gauge pixels, more than 0
    Word foreground = 0, background = 0;  // 0x00BBGGRR
    double device_scale = 1.0;            // device pixels per gauge pixel
    // Where the box's corner falls inside its device pixel, 0 to 1.
    double offset_x = 0, offset_y = 0;

    bool operator==(const StringLook&) const = default;
};

struct StringLookHash {
    std::size_t operator()(const StringLook& look) const;
};

class StringRasters {
public:
    explicit StringRasters(std::size_t capacity = 256);

    // The picture of the look, device pixels with the box's corner at
    // (offset_x, offset_y); drawn now unless it is kept.
    const Image& raster(const StringLook& look);

    std::size_t size() const { return order_.size(); }
    std::size_t capacity() const { return capacity_; }
    // How many pictures were drawn (each after laying out its text).
    std::size_t drawn() const { return drawn_; }

private:
    struct Entry {
        StringLook look;
        Image image;
    };
    Image draw(const StringLook& look);

    std::size_t capacity_;
    std::size_t drawn_ = 0;
    std::list<Entry> order_;  // most recently used first
    std::unordered_map<StringLook, std::list<Entry>::iterator, StringLookHash> entries_;
};

}  // namespace host::render

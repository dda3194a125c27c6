// A picture in memory: a cairo image surface of 32-bit premultiplied ARGB
// pixels, owned.
#pragma once

#include <cstdint>
#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace host::render {

class Image {
public:
    Image() = default;
    // A transparent picture; both sizes at least 1.
    Image(int width, int height);
    // Takes over a reference to an image surface.
    explicit Image(cairo_surface_t* surface);

    bool empty() const { return !surface_; }
    int width() const;
    int height() const;
    cairo_surface_t* surface() const { return surface_.get(); }

    // The pixel at (x, y) as 0xAARRGGBB with the colour not premultiplied;
    // throws std::out_of_range outside the picture.
    std::uint32_t argb(int x, int y) const;
    // Its colour only, 0x00RRGGBB.
    std::uint32_t rgb(int x, int y) const { return argb(x, y) & 0x00FFFFFFu; }

private:
    struct Release {
        void operator()(cairo_surface_t* surface) const;
    };
    std::unique_ptr<cairo_surface_t, Release> surface_;
};

}  // namespace host::render

// Where a turned texture can put ink: the rings about its centre that hold
// its non-transparent pixels. A ring is the same at every angle, so the
// pixels outside every ring stay untouched however the texture turns, and a
// turned texture is composited only over its rings instead of over the whole
// box it sweeps. A compass card, ink in a band near its rim, covers less than
// half of its box that way.
#pragma once

#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace host::render {

// Distances from the texture's centre, in texels, between which its ink
// lies: every pixel that is not fully transparent has its centre in a ring.
struct Ring {
    double inner = 0;
    double outer = 0;
};

// The rings of an image surface's ink, closest first; rings less than a few
// texels apart are joined. Empty when every pixel is transparent.
std::vector<Ring> inked_rings(cairo_surface_t* surface);

// Where a texture turned about its centre shows on the device.
struct TurnedTexture {
    double centre_x = 0, centre_y = 0;  // device pixels
    // Device pixels per texel along the texture's own axes.
    double across = 1, down = 1;
};

// Narrows the clip of `cr` to device pixels that the texture's rings can
// reach when it is drawn as `turned` with a bilinear filter, with a margin
// for the filter's reach; leaves it as it is when the rings cover most of
// it anyway. The clip is a set of whole device pixels, so what is drawn
// through it inside the rings is what would be drawn without it, up to the
// compositor's rounding where a box starts (a level or two, here and there).
void clip_to_rings(cairo_t* cr, const std::vector<Ring>& rings, const TurnedTexture& turned);

}  // namespace host::render

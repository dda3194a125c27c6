#include "host/render/inked_rings.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace host::render {
namespace {

// Rings closer than this many texels are kept as one: a gap that narrow
// saves fewer pixels than the extra clip boxes cost.
constexpr int joined_gap = 4;

// A bilinear sample takes the four texels around the point it samples, whose
// centres lie less than the square root of 2 texels from it.
constexpr double filter_reach = 1.5;

// Device pixels of slack on either side of a ring for rounding.
constexpr double pixel_slack = 0.5;

// Rings that cover more than this share of the clip are not worth clipping
// to: the clip boxes cost more than the pixels they leave out.
constexpr double worthwhile_share = 0.75;

constexpr double pi = 3.14159265358979323846;

struct Span {
    int left, right;  // device pixel columns [left, right)
};

}  // namespace

std::vector<Ring> inked_rings(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const bool has_alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    std::vector<Ring> rings;
    if (!data || width <= 0 || height <= 0) return rings;

    // The nearest and farthest inked pixel centre at each whole-texel
    // distance.
    const double centre_x = width / 2.0, centre_y = height / 2.0;
    struct Bin {
        bool inked = false;
        double nearest = 0, farthest = 0;
    };
    std::vector<Bin> bins(static_cast<std::size_t>(std::hypot(width, height) / 2.0) + 2);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + 4 * static_cast<std::size_t>(x), 4);
            if (has_alpha && (pixel >> 24) == 0) continue;
            const double distance = std::hypot(x + 0.5 - centre_x, y + 0.5 - centre_y);
            Bin& bin = bins[static_cast<std::size_t>(distance)];
            bin.nearest = bin.inked ? std::min(bin.nearest, distance) : distance;
            bin.farthest = bin.inked ? std::max(bin.farthest, distance) : distance;
            bin.inked = true;
        }
    }
    for (const Bin& bin : bins) {
        if (!bin.inked) continue;
        if (!rings.empty() && bin.nearest - rings.back().outer <= joined_gap)
            rings.back().outer = bin.farthest;
        else
            rings.push_back({bin.nearest, bin.farthest});
    }
    return rings;
}

void clip_to_rings(cairo_t* cr, const std::vector<Ring>& rings, const TurnedTexture& turned) {
    // In device pixels: a ring of the texture, turned and scaled, lies
    // between its inner radius at the smaller scale and its outer radius at
    // the larger.
    const double smaller = std::min(std::fabs(turned.across), std::fabs(turned.down));
    const double larger = std::max(std::fabs(turned.across), std::fabs(turned.down));
    std::vector<Ring> reach;
    double farthest = 0;
    for (const Ring& ring : rings) {
        const double inner = std::max(0.0, (ring.inner - filter_reach) * smaller - pixel_slack);
        const double outer = (ring.outer + filter_reach) * larger + pixel_slack;
        reach.push_back({inner, outer});
        farthest = std::max(farthest, outer);
    }

    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_identity_matrix(cr);
    double clip_left, clip_top, clip_right, clip_bottom;
    cairo_clip_extents(cr, &clip_left, &clip_top, &clip_right, &clip_bottom);
    double covered = 0;
    for (const Ring& ring : reach) covered += pi * (ring.outer * ring.outer - ring.inner * ring.inner);
    if (covered > worthwhile_share * (clip_right - clip_left) * (clip_bottom - clip_top)) {
        cairo_set_matrix(cr, &matrix);
        return;
    }
    cairo_new_path(cr);
    const double cx = turned.centre_x, cy = turned.centre_y;
    const int top = static_cast<int>(std::floor(cy - farthest));
    const int bottom = static_cast<int>(std::ceil(cy + farthest));
    // Bands of rows, each clipped to what its widest row needs. Every clip
    // box costs the compositor a setup per row, so bands of 8 rows (about 50
    // whatever the size) cost less than tighter ones save.
    const int band = std::max(8, static_cast<int>(std::ceil(2.0 * farthest / 48.0)));
    std::vector<Span> spans;
    for (int y0 = top; y0 < bottom; y0 += band) {
        const int y1 = std::min(y0 + band, bottom);
        // Pixel centres of the band's first and last rows.
        const double first = y0 + 0.5 - cy, last = y1 - 0.5 - cy;
        const double nearest = first <= 0 && last >= 0 ? 0.0 : std::min(std::fabs(first), std::fabs(last));
        const double farthest_row = std::max(std::fabs(first), std::fabs(last));
        spans.clear();
        for (const Ring& ring : reach) {
            if (nearest >= ring.outer) continue;
            const double half = std::sqrt(ring.outer * ring.outer - nearest * nearest);
            const int left = static_cast<int>(std::floor(cx - half)), right = static_cast<int>(std::ceil(cx + half));
            if (farthest_row < ring.inner) {
                // Every row of the band passes through the hole.
                const double hole = std::sqrt(ring.inner * ring.inner - farthest_row * farthest_row);
                const int hole_left = static_cast<int>(std::ceil(cx - hole));
                const int hole_right = static_cast<int>(std::floor(cx + hole));
                if (hole_left < hole_right) {
                    spans.push_back({left, hole_left});
                    spans.push_back({hole_right, right});
                    continue;
                }
            }
            spans.push_back({left, right});
        }
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
        for (std::size_t n = 0; n < spans.size();) {
            Span merged = spans[n++];
            while (n < spans.size() && spans[n].left <= merged.right) merged.right = std::max(merged.right, spans[n++].right);
            if (merged.left < merged.right) cairo_rectangle(cr, merged.left, y0, merged.right - merged.left, y1 - y0);
        }
    }
    cairo_set_matrix(cr, &matrix);
    cairo_clip(cr);
}

}  // namespace host::render

/*
 * Builds shapes as a bounding box paired with a containment test, and paints them onto a pixel
 * array with soft edges. The shape functions do their checks and compute the box once, then return
 * a closure that owns copies of its parameters, so a shape stays valid after its inputs are gone.
 * Filling visits only the pixels under the box, calls the closure for a grid of points in each,
 * and blends by the share that hit. A box smaller than its shape would therefore cut the shape
 * off, while a larger one only costs time.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace artgen {

Rgb mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    const auto channel = [t](std::uint8_t from, std::uint8_t to) {
        // The subtraction is done in int, so a falling channel works too: from 200 to 100 at t =
        // 0.25 gives 175. With t clamped, the result stays between the two ends and fits a byte.
        return static_cast<std::uint8_t>(std::lround(from + (to - from) * t));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

Vec2 bearing(double degrees) {
    const double rad = degrees * std::numbers::pi / 180.0;
    // Sine gives x and negated cosine gives y because y grows downwards: 0 degrees is (0, -1) and
    // 90 degrees is (1, 0).
    return {std::sin(rad), -std::cos(rad)};
}

Vec2 polar(Vec2 centre, double radius, double degrees) {
    return centre + bearing(degrees) * radius;
}

namespace {

Box box_around(Vec2 c, double r) { return {c.x - r, c.y - r, c.x + r, c.y + r}; }

// Needs at least one point, since it starts from the first. The margin widens the box by half a
// stroke's width so that the stroke's edges are not clipped.
Box box_of(const std::vector<Vec2>& points, double margin) {
    Box b{points.front().x, points.front().y, points.front().x, points.front().y};
    for (const Vec2& p : points) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return {b.x0 - margin, b.y0 - margin, b.x1 + margin, b.y1 + margin};
}

// Distance from p to the segment a-b.
double segment_distance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    const double len2 = dot(d, d);
    // The projection is clamped to the segment, so points beyond an end are measured to that end,
    // which produces round caps. A segment of no length would divide by zero and is treated as the
    // point `a`.
    const double t = len2 > 0.0 ? std::clamp(dot(p - a, d) / len2, 0.0, 1.0) : 0.0;
    const Vec2 off = p - (a + d * t);
    return std::sqrt(dot(off, off));
}

}  // namespace

Shape circle(Vec2 centre, double radius) {
    return {box_around(centre, radius), [centre, radius](Vec2 p) {
                const Vec2 d = p - centre;
                // Comparing squares avoids a square root for each sample.
                return dot(d, d) <= radius * radius;
            }};
}

Shape ring(Vec2 centre, double inner_radius, double outer_radius) {
    return {box_around(centre, outer_radius), [=](Vec2 p) {
                const Vec2 d = p - centre;
                const double r2 = dot(d, d);
                return r2 >= inner_radius * inner_radius && r2 <= outer_radius * outer_radius;
            }};
}

Shape rect(double x0, double y0, double x1, double y1) {
    // The left and top edges belong to the rectangle and the right and bottom edges do not, so two
    // rectangles that share an edge never both claim a sample on it.
    return {{x0, y0, x1, y1},
            [=](Vec2 p) { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }};
}

Shape line(Vec2 a, Vec2 b, double width, Cap cap) {
    const double half = width / 2.0;
    const Box bounds = box_of({a, b}, half);
    if (cap == Cap::Round) {
        return {bounds, [=](Vec2 p) { return segment_distance(p, a, b) <= half; }};
    }
    return {bounds, [=](Vec2 p) {
                const Vec2 d = b - a;
                const double len2 = dot(d, d);
                // A butt line without length has no direction and covers nothing, whereas the
                // round cap above turns the same input into a disc.
                if (len2 <= 0.0) return false;
                const double t = dot(p - a, d) / len2;
                // Samples before `a` or past `b` are rejected rather than clamped, which cuts the
                // ends off square.
                if (t < 0.0 || t > 1.0) return false;
                const Vec2 off = p - (a + d * t);
                return dot(off, off) <= half * half;
            }};
}

Shape polygon(std::vector<Vec2> points) {
    if (points.size() < 3) throw std::invalid_argument("polygon needs at least three points");
    // The box must be computed before the points are moved into the closure on the next line.
    const Box bounds = box_of(points, 0.0);
    return {bounds, [pts = std::move(points)](Vec2 p) {
                // Crossing-number test against every edge.
                bool inside = false;
                for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                    const Vec2 a = pts[i];
                    const Vec2 b = pts[j];
                    // An edge counts only if its ends lie on different sides of the sample's row.
                    // This skips horizontal edges, so the division below never has a zero divisor,
                    // and a vertex the row passes through is not counted twice when the outline
                    // simply continues across it.
                    if ((a.y > p.y) != (b.y > p.y) &&
                        p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
                        inside = !inside;
                    }
                }
                return inside;
            }};
}

Shape polyline(std::vector<Vec2> points, double width, bool closed) {
    if (points.empty()) throw std::invalid_argument("polyline needs at least one point");
    // Closing repeats the first point, so the loop over neighbouring pairs also draws the last
    // edge.
    if (closed) points.push_back(points.front());
    const double half = width / 2.0;
    const Box bounds = box_of(points, half);
    return {bounds, [pts = std::move(points), half](Vec2 p) {
                // A single point has no pair for the loop below, so it is drawn as a disc as wide
                // as the stroke.
                if (pts.size() == 1) return segment_distance(p, pts[0], pts[0]) <= half;
                for (std::size_t i = 1; i < pts.size(); ++i) {
                    if (segment_distance(p, pts[i - 1], pts[i]) <= half) return true;
                }
                return false;
            }};
}

Shape unite(std::vector<Shape> parts) {
    if (parts.empty()) throw std::invalid_argument("unite needs at least one shape");
    Box b = parts.front().bounds;
    for (const Shape& s : parts) {
        b.x0 = std::min(b.x0, s.bounds.x0);
        b.y0 = std::min(b.y0, s.bounds.y0);
        b.x1 = std::max(b.x1, s.bounds.x1);
        b.y1 = std::max(b.y1, s.bounds.y1);
    }
    // A sample inside several parts counts once, so overlapping parts show no seam or double
    // blending, unlike separate fills of the same parts.
    return {b, [ps = std::move(parts)](Vec2 p) {
                return std::any_of(ps.begin(), ps.end(),
                                   [p](const Shape& s) { return s.contains(p); });
            }};
}

Canvas::Canvas(int width, int height, Rgb background)
    : width_(width), height_(height) {
    // Checked before the allocation, because a negative size converted to std::size_t would become
    // enormous.
    if (width <= 0 || height <= 0) throw std::invalid_argument("canvas size must be positive");
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), background);
}

// Pixels are stored row by row: on a canvas 10 wide, (3, 2) is entry 23. The check on x matters
// because an x that is too large would otherwise land in the next row.
std::size_t Canvas::index(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        throw std::out_of_range("pixel outside the canvas");
    }
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
}

Rgb Canvas::at(int x, int y) const { return pixels_[index(x, y)]; }

void Canvas::set(int x, int y, Rgb c) { pixels_[index(x, y)] = c; }

void Canvas::fill(const Shape& shape, Rgb colour) {
    fill(shape, [colour](Vec2) { return colour; });
}

void Canvas::fill(const Shape& shape, const Paint& paint) {
    // Clamp the box in floating point first so that the integer conversion
    // is always in range.
    const auto clamp_to = [](double v, int hi) {
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(hi)));
    };
    // Rounds outwards so that partly covered pixels are visited: x from 1.2 to 3.5 gives pixels 1
    // to 3, with 4 as the excluded end. A box wholly outside the canvas collapses to an empty
    // range.
    const int x0 = clamp_to(std::floor(shape.bounds.x0), width_);
    const int y0 = clamp_to(std::floor(shape.bounds.y0), height_);
    const int x1 = clamp_to(std::ceil(shape.bounds.x1), width_);
    const int y1 = clamp_to(std::ceil(shape.bounds.y1), height_);

    constexpr int n = kSamples;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    // Samples sit at the centres of the sub-cells, at 0.1, 0.3, 0.5, 0.7 and 0.9
                    // of the pixel along each axis, and so never on the pixel's border.
                    const Vec2 sample{x + (sx + 0.5) / n, y + (sy + 0.5) / n};
                    if (shape.contains(sample)) ++hits;
                }
            }
            if (hits == 0) continue;
            // The paint is evaluated once for each touched pixel at its centre, even where the
            // centre itself lies outside the shape, so a paint function must cope with positions
            // slightly beyond the edge.
            const Rgb c = paint({x + 0.5, y + 0.5});
            const std::size_t i = index(x, y);
            // Partial cover blends with what is already there, so the order of fills matters. With
            // 10 of 25 samples hit, the pixel moves 0.4 of the way to the paint; full cover stores
            // the paint colour unchanged.
            pixels_[i] = hits == n * n ? c : mix(pixels_[i], c, static_cast<double>(hits) / (n * n));
        }
    }
}

}  // namespace artgen

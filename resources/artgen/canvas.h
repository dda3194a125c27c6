// A tiny RGB raster canvas with antialiased shape filling.
//
// Coordinates are continuous and y grows downwards: pixel (i, j) covers the
// square [i, i+1) x [j, j+1), so its centre is (i + 0.5, j + 0.5).  A shape is
// a point-in-shape test plus a bounding box; the canvas fills it by sampling
// each pixel on a regular sub-pixel grid and blending the paint by the covered
// fraction.  Everything outside the canvas is clipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace artgen {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend constexpr bool operator==(Rgb, Rgb) = default;
};

// 0xRRGGBB -> Rgb.
constexpr Rgb rgb(std::uint32_t hex) {
    return {static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
            static_cast<std::uint8_t>(hex)};
}

constexpr std::uint32_t hex_of(Rgb c) {
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
}

// Linear mix: t = 0 gives a, t = 1 gives b.
Rgb mix(Rgb a, Rgb b, double t);

struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
inline double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// Unit vector for a compass bearing in degrees: 0 points up, 90 right
// (clockwise, as on a dial drawn with y downwards).
Vec2 bearing(double degrees);

// A point at `radius` from `centre` along compass bearing `degrees`.
Vec2 polar(Vec2 centre, double radius, double degrees);

struct Box {
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
};

struct Shape {
    Box bounds;
    std::function<bool(Vec2)> contains;
};

enum class Cap { Butt, Round };

Shape circle(Vec2 centre, double radius);
Shape ring(Vec2 centre, double inner_radius, double outer_radius);
Shape rect(double x0, double y0, double x1, double y1);
Shape line(Vec2 a, Vec2 b, double width, Cap cap = Cap::Butt);
// Even-odd filled polygon.
Shape polygon(std::vector<Vec2> points);
// Stroked polyline with round joins and caps.
Shape polyline(std::vector<Vec2> points, double width, bool closed = false);
Shape unite(std::vector<Shape> parts);

// Colour as a function of position (evaluated at pixel centres).
using Paint = std::function<Rgb(Vec2)>;

class Canvas {
public:
    Canvas(int width, int height, Rgb background);

    int width() const { return width_; }
    int height() const { return height_; }

    // Throws std::out_of_range outside the canvas.
    Rgb at(int x, int y) const;
    void set(int x, int y, Rgb c);

    void fill(const Shape& shape, Rgb colour);
    void fill(const Shape& shape, const Paint& paint);

    // Sub-samples per pixel along each axis; 5 x 5 gives 26 coverage levels,
    // smooth edges with few distinct colours per edge.
    static constexpr int kSamples = 5;

private:
    std::size_t index(int x, int y) const;

    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};

}  // namespace artgen

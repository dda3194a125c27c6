// Bitmaps of the wind indicator: the bezel, the compass card and its index
// marks, the wind arrow, the aircraft symbol and the heading mark.
//
// Every bitmap except the bezel is drawn over other artwork, and the host
// leaves out its pure black pixels; those bitmaps therefore use pure black
// only where the layer below must show through.
#include <array>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "artwork.h"
#include "glyphs.h"

namespace artgen {
namespace {

constexpr Rgb kOrange = rgb(0xFF8C00);
constexpr Rgb kRed = rgb(0xFF0000);
constexpr Rgb kWhite = rgb(0xFFFFFF);
constexpr Rgb kShaft = rgb(0xE8E8E8);
constexpr Rgb kPanel = rgb(0x2B2B2B);
constexpr Rgb kDial = kTransparent;  // the bezel is opaque; its dial is plain black

// Centre of the dial in gauge pixels; the compass card turns about the same
// point (pixel 150, 150).
constexpr Vec2 kGaugeCentre{150.5, 150.5};
// Top-left corner, on the gauge, of the area the compass card is drawn in.
constexpr Vec2 kCardAreaOrigin{15.0, 14.0};

// How strongly a point on a circle faces a light from the top left: 1 at the
// top left, -1 at the bottom right.
double facing_light(Vec2 centre, Vec2 p) {
    const Vec2 d = p - centre;
    const double len = std::sqrt(dot(d, d));
    if (len == 0.0) return 0.0;
    return dot(d * (1.0 / len), bearing(315.0));
}

// Eight orange ticks, one every 45 degrees, between two radii.
void draw_index_ticks(Canvas& c, Vec2 centre, double inner, double outer) {
    for (int i = 0; i < 8; ++i) {
        const double deg = 45.0 * i;
        const double width = i % 2 == 0 ? 5.0 : 4.0;  // cardinal marks a little bolder
        c.fill(line(polar(centre, inner, deg), polar(centre, outer, deg), width), kOrange);
    }
}

void draw_screw(Canvas& c, Vec2 centre, double slot_degrees) {
    constexpr Rgb kShadow = rgb(0x141414);
    constexpr Rgb kLit = rgb(0xD4D4D4);
    constexpr Rgb kShade = rgb(0x4A4A4A);
    constexpr Rgb kSlot = rgb(0x1C1C1C);
    c.fill(circle(centre + Vec2{0.8, 0.8}, 11.5), kShadow);
    const Vec2 highlight = centre + Vec2{-3.5, -3.5};
    c.fill(circle(centre, 10.5), [highlight](Vec2 p) {
        const Vec2 d = p - highlight;
        return mix(kLit, kShade, std::sqrt(dot(d, d)) / 15.0);
    });
    const Vec2 along = bearing(slot_degrees) * 8.5;
    c.fill(line(centre - along, centre + along, 2.6), kSlot);
}

}  // namespace

// 302 x 302 gauge background: a dark panel, a black dial with a light
// bevelled rim, orange index ticks on the dial edge and a screw in each
// corner.
Artwork draw_wind_bezel() {
    constexpr double kDialRadius = 140.0;
    constexpr double kRimSplit = 145.0;
    constexpr double kRimRadius = 149.5;
    constexpr Rgb kRimDark = rgb(0x8C8C8C);
    constexpr Rgb kRimLight = rgb(0xF4F4F4);
    const Vec2 c0 = kGaugeCentre;

    Canvas c(302, 302, kPanel);
    c.fill(circle(c0, kRimRadius + 1.2), rgb(0x151515));  // edge shadow on the panel
    // The rim: the outer half lit from the top left, the inner half from the
    // bottom right, which reads as a raised bevel.
    c.fill(ring(c0, kRimSplit, kRimRadius), [c0](Vec2 p) {
        return mix(kRimDark, kRimLight, (facing_light(c0, p) + 1.0) / 2.0);
    });
    c.fill(ring(c0, kDialRadius, kRimSplit), [c0](Vec2 p) {
        return mix(kRimDark, kRimLight, (1.0 - facing_light(c0, p)) / 2.0);
    });
    c.fill(circle(c0, kDialRadius), kDial);
    draw_index_ticks(c, c0, 126.0, kDialRadius - 0.5);

    draw_screw(c, {21.0, 21.0}, 30.0);
    draw_screw(c, {281.0, 21.0}, 75.0);
    draw_screw(c, {21.0, 281.0}, 120.0);
    draw_screw(c, {281.0, 281.0}, 165.0);
    return {std::move(c), {kPanel, kDial, kOrange}};
}

// 256 x 256 compass card, turned by the host with the heading: a white ring
// with a tick every 5 degrees and labels every 30 degrees, N at the top and
// the rest clockwise, each label upright towards the rim.  The centre and
// everything between the markings is transparent.  The host shows the card
// at 1 / 0.95 of this size about gauge point (150, 150), clipped to its area
// (15, 14) to (284, 279); the ring's radius keeps it inside that area, whose
// bottom edge is 129 gauge pixels (122.5 card pixels) below the centre.
Artwork draw_compass_card() {
    constexpr double kRingOuter = 123.0;
    constexpr double kRingInner = 120.0;
    const Vec2 c0{128.0, 128.0};

    Canvas c(256, 256, kTransparent);
    c.fill(ring(c0, kRingInner, kRingOuter), kWhite);
    for (int deg = 0; deg < 360; deg += 5) {
        const bool major = deg % 30 == 0;
        const bool medium = deg % 10 == 0;
        const double length = major ? 13.0 : medium ? 10.0 : 6.0;
        const double width = major ? 2.4 : medium ? 2.0 : 1.6;
        const double outer = kRingInner + 0.5;
        c.fill(line(polar(c0, outer, deg), polar(c0, outer - length, deg), width), kWhite);
    }

    static constexpr std::array<std::string_view, 12> kLabels = {
        "N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
    constexpr double kLabelTop = kRingInner + 0.5 - 13.0 - 3.0;  // clear of the long ticks
    for (std::size_t i = 0; i < kLabels.size(); ++i) {
        const double deg = 30.0 * static_cast<double>(i);
        const bool cardinal = i % 3 == 0;
        const double height = cardinal ? 18.0 : 15.0;
        const double stroke = cardinal ? 2.6 : 2.1;
        const Vec2 at = polar(c0, kLabelTop - height / 2.0, deg);
        c.fill(text_shape(kLabels[i], at, height, deg, stroke), kWhite);
    }
    return {std::move(c), {kTransparent, kWhite}};
}

// 269 x 265, covering the compass card's area on the gauge: fixed orange
// index ticks every 45 degrees around the dial centre.
Artwork draw_card_index_marks() {
    Canvas c(269, 265, kTransparent);
    draw_index_ticks(c, kGaugeCentre - kCardAreaOrigin, 118.0, 127.0);
    return {std::move(c), {kTransparent, kOrange}};
}

// 21 x 179 wind arrow.  The host turns it about pivot (7, 89); the shaft
// runs along that pixel column.  The red head sits at the bottom end and
// points up the bitmap, towards the pivot; fletching marks the tail.
Artwork draw_wind_arrow() {
    constexpr double kAxis = 7.5;  // centre of pixel column 7
    Canvas c(21, 179, kTransparent);
    c.fill(line({kAxis, 10.0}, {kAxis, 152.0}, 3.5), kShaft);
    for (const double y : {4.0, 12.0}) {
        c.fill(polyline({{kAxis - 5.0, y}, {kAxis, y + 7.0}, {kAxis + 5.0, y}}, 2.0), kShaft);
    }
    c.fill(polygon({{kAxis, 144.0}, {kAxis + 7.0, 178.0}, {kAxis, 171.0}, {kAxis - 7.0, 178.0}}),
           kRed);
    return {std::move(c), {kTransparent, kShaft, kRed}};
}

// 86 x 90 aircraft seen from above, nose up, as an orange outline.
Artwork draw_aircraft_symbol() {
    constexpr double kMidX = 43.0;
    // Right half, from the nose round to the tail, as offsets from the
    // centre line; the left half mirrors it.
    static constexpr std::array<Vec2, 23> kRightHalf = {{
        {0.0, 1.5},   {2.6, 2.2},   {4.3, 4.2},   {5.2, 7.5},   {5.8, 14.0},  {6.0, 27.0},
        {38.5, 28.0}, {40.5, 29.5}, {41.0, 32.0}, {41.0, 38.0}, {40.5, 40.5}, {38.5, 41.5},
        {6.0, 42.0},  {5.0, 56.0},  {3.6, 72.0},  {15.0, 73.5}, {16.6, 74.6}, {17.0, 77.0},
        {17.0, 81.0}, {16.4, 82.6}, {14.5, 83.2}, {3.2, 83.5},  {2.6, 87.0},
    }};
    std::vector<Vec2> outline;
    for (const Vec2 p : kRightHalf) outline.push_back({kMidX + p.x, p.y});
    outline.push_back({kMidX, 88.0});
    for (auto it = kRightHalf.rbegin(); it != kRightHalf.rend(); ++it) {
        if (it->x != 0.0) outline.push_back({kMidX - it->x, it->y});
    }

    Canvas c(86, 90, kTransparent);
    c.fill(polyline(std::move(outline), 2.4, true), kOrange);
    return {std::move(c), {kTransparent, kOrange}};
}

// 15 x 43 heading mark: an orange index tapering to a point at the bottom,
// where it meets the compass card.
Artwork draw_heading_mark() {
    Canvas c(15, 43, kTransparent);
    c.fill(polygon({{0.5, 0.5}, {14.5, 0.5}, {14.5, 20.0}, {7.5, 42.5}, {0.5, 20.0}}), kOrange);
    return {std::move(c), {kTransparent, kOrange}};
}

}  // namespace artgen

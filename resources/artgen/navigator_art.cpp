// Bitmaps of the navigator: its text screen, the pointer texture and the
// disc the pointer turns on.
#include "artwork.h"

#include <utility>

namespace artgen {
namespace {

constexpr Rgb kScreen = rgb(0x080808);
constexpr Rgb kFrame = rgb(0x8A8A8A);
constexpr Rgb kNeedle = rgb(0xAAAAAA);
constexpr Rgb kDisc = rgb(0x010101);  // near black, so the host does not drop it
constexpr Rgb kTopMark = rgb(0xACACAC);

}  // namespace

// 345 x 100: the dark screen behind the digit rows, inside a grey frame.
Artwork draw_navigator_screen() {
    constexpr int kWidth = 345, kHeight = 100, kBorder = 3;
    Canvas c(kWidth, kHeight, kFrame);
    c.fill(rect(kBorder, kBorder, kWidth - kBorder, kHeight - kBorder), kScreen);
    return {std::move(c), {kScreen, kFrame}};
}

// 256 x 256 pointer texture, shown scaled down to 80 x 80: a needle from the
// centre to the top edge.  The host turns the texture towards the target.
Artwork draw_pointer_texture() {
    Canvas c(256, 256, kScreen);
    const Vec2 centre{128.0, 128.0};
    // Tapered needle, wide enough to stay solid after the 3.2:1 reduction.
    c.fill(polygon({{119.0, 128.0}, {124.0, 18.0}, {128.0, 0.0}, {132.0, 18.0}, {137.0, 128.0}}),
           kNeedle);
    c.fill(circle(centre, 13.0), kNeedle);
    return {std::move(c), {kScreen, kNeedle}};
}

// 80 x 80, the area the pointer texture covers: a near-black disc filling
// the square, with a short mark at the top centre as the reference.
Artwork draw_pointer_disc() {
    Canvas c(80, 80, kScreen);
    c.fill(circle({40.0, 40.0}, 40.0), kDisc);
    c.fill(rect(38.0, 2.0, 42.0, 11.0), kTopMark);
    return {std::move(c), {kScreen, kDisc, kTopMark}};
}

}  // namespace artgen

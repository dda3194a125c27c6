// Bitmaps of the radio: the face plate of a car radio and CD player, 476 x
// 147, and the pieces the gauge shows over it while the radio is on (lit
// buttons, lights, display captions, preset digits, mode buttons), the
// volume pointer and the power button's symbol.
//
// Every piece that sits over the plate is cut from the whole face drawn in
// the state that piece shows, at the place where the gauge draws it: the
// pixels that come out as on the plain face are made pure black, which the
// host leaves out, so the plate shows through them and the lit parts, their
// soft edges included, line up with the plate beneath.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "artwork.h"
#include "glyphs.h"

namespace artgen {
namespace {

// Where the gauge draws each bitmap, in face-plate pixels.
struct Place {
    int x, y, width, height;
};
constexpr Place kFacePlace{0, 0, 476, 147};
constexpr Place kPausePlace{125, 113, 17, 14};
constexpr Place kPowerLightPlace{378, 59, 27, 13};
constexpr Place kCaptionPlace{136, 58, 202, 43};
constexpr Place kDigitsPlace{150, 111, 197, 19};
constexpr Place kModePlace{417, 49, 30, 66};
constexpr Place kPowerSymbolPlace{431, 30, 8, 7};
// The track number the host writes over the CD caption.
constexpr Place kTrackNumberPlace{225, 65, 40, 32};
// Pivot of both volume pointers: the centre of face pixel (83, 84), which is
// the centre of the knob.
constexpr Vec2 kKnobCentre{83.5, 84.5};

// The clickable boxes of the buttons, on the face plate.
constexpr Place kDoorBox{0, 0, 63, 48};
constexpr Place kPowerBox{410, 0, 66, 46};
constexpr Place kVolumeUpBox{0, 51, 51, 33};
constexpr Place kVolumeDownBox{0, 85, 51, 34};
constexpr int kModeLeft = 408, kModeTop = 48, kModeRowHeight = 23;
constexpr int kRowTop = 100, kRowBottom = 147;
constexpr Place kPauseBox{120, kRowTop, 24, 47};
// The preset buttons abut: their edges, left of button 1 to right of 6.
constexpr std::array<int, 7> kPresetEdges{145, 181, 215, 249, 281, 316, 352};
constexpr Place kPreviousBox{352, kRowTop, 24, 47};
constexpr Place kNextBox{376, kRowTop, 24, 47};

// Plate and buttons.
constexpr Rgb kPlateTop = rgb(0x3D4046);
constexpr Rgb kPlateBottom = rgb(0x25272B);
constexpr Rgb kRecess = rgb(0x18191C);
constexpr Rgb kShadow = rgb(0x0E0F11);
constexpr Rgb kEdgeLight = rgb(0x8D929B);
constexpr Rgb kButtonTop = rgb(0x5B5F67);
constexpr Rgb kButtonBottom = rgb(0x3A3D43);
constexpr Rgb kLitButtonTop = rgb(0x6E6250);
constexpr Rgb kLitButtonBottom = rgb(0x4C4236);
constexpr Rgb kPrint = rgb(0xBDC2C9);      // printed labels and symbols
constexpr Rgb kPrintDim = rgb(0x858A92);
constexpr Rgb kBacklight = rgb(0xFFB23C);  // symbols lit from behind while the radio is on
constexpr Rgb kSlot = rgb(0x09090B);
// Lights.
constexpr Rgb kLampOff = rgb(0x40201C);
constexpr Rgb kRed = rgb(0xFF2A1E);
constexpr Rgb kRedGlow = rgb(0xB0332A);
constexpr Rgb kGreen = rgb(0x5CF04A);
constexpr Rgb kPresetBar = rgb(0xE3161C);
// Display.
constexpr Rgb kGlass = rgb(0x2B2318);
constexpr Rgb kGlassSheen = rgb(0x3A3124);
constexpr Rgb kAmber = rgb(0xF7A93A);
constexpr Rgb kAmberEdge = rgb(0xD98A22);
constexpr Rgb kInk = rgb(0x3A1D03);
constexpr Rgb kCounter = rgb(0x2C1806);
// Knob.
constexpr Rgb kKnobLight = rgb(0xA7ACB4);
constexpr Rgb kKnobDark = rgb(0x2A2C30);
constexpr Rgb kPointer = rgb(0xFFFFFF);

// What is lit on the face. The plain face (all defaults) is the radio off.
struct Lights {
    bool volume_buttons = false;
    int pause = -1;          // -1 plain; 0 backlit; 1 backlit and paused
    bool power_light = false;
    int caption = -1;        // -1 dark display; else the caption image (0 to 12)
    int preset_digits = -1;  // -1 plain; 0 to 5 backlit with that digit's bar; 6 backlit, no bar
    int mode = -1;           // -1 plain; 0 to 2 backlit with that button lit; 3 backlit, none lit
    bool power_symbol = false;
};

// ---------------------------------------------------------------- shapes

Shape rounded_rect(double x0, double y0, double x1, double y1, double r) {
    return {{x0, y0, x1, y1}, [=](Vec2 p) {
                if (p.x < x0 || p.x >= x1 || p.y < y0 || p.y >= y1) return false;
                const double dx = p.x - std::clamp(p.x, x0 + r, x1 - r);
                const double dy = p.y - std::clamp(p.y, y0 + r, y1 - r);
                return dx * dx + dy * dy <= r * r;
            }};
}

Paint vertical(Rgb top, Rgb bottom, double y0, double y1) {
    return [=](Vec2 p) { return mix(top, bottom, (p.y - y0) / (y1 - y0)); };
}

// Text centred on `centre`.
void write(Canvas& c, std::string_view text, Vec2 centre, double height, double stroke, Rgb ink) {
    c.fill(text_shape(text, centre, height, 0.0, stroke), ink);
}

// Text starting at `left` (the left edge of its first glyph cell).
void write_from(Canvas& c, std::string_view text, double left, double centre_y, double height,
                double stroke, Rgb ink) {
    write(c, text, {left + text_width(text, height) / 2.0, centre_y}, height, stroke, ink);
}

// Text ending at `right`.
void write_to(Canvas& c, std::string_view text, double right, double centre_y, double height,
              double stroke, Rgb ink) {
    write(c, text, {right - text_width(text, height) / 2.0, centre_y}, height, stroke, ink);
}

// A triangle pointing along `degrees` (compass bearing), `length` from base
// to tip and `width` across the base, centred on `centre`.
Shape arrowhead(Vec2 centre, double degrees, double length, double width) {
    const Vec2 along = bearing(degrees);
    const Vec2 across = bearing(degrees + 90.0);
    const Vec2 tip = centre + along * (length / 2.0);
    const Vec2 base = centre - along * (length / 2.0);
    return polygon({tip, base + across * (width / 2.0), base - across * (width / 2.0)});
}

// ---------------------------------------------------------------- parts

// A raised push button filling `box`, its face shaded from `top` to `bottom`
// and its shadow falling a pixel beyond, to the lower right.
void draw_button(Canvas& c, Box box, Rgb top, Rgb bottom, double radius = 3.0) {
    c.fill(rounded_rect(box.x0 + 0.5, box.y0 + 1.0, box.x1 + 0.8, box.y1 + 1.2, radius), kShadow);
    c.fill(rounded_rect(box.x0, box.y0, box.x1, box.y1, radius),
           vertical(kEdgeLight, kShadow, box.y0, box.y1));
    c.fill(rounded_rect(box.x0 + 1.0, box.y0 + 1.2, box.x1 - 1.0, box.y1 - 1.0, radius - 0.8),
           vertical(top, bottom, box.y0, box.y1));
}

// The visible button inside a clickable box, drawn in from its sides so that
// neighbouring buttons keep a gap at the boundary of their boxes.
Box button_in(const Place& p, double inset_x = 1.0, double top_inset = 3.0, double bottom_inset = 2.0) {
    return {p.x + inset_x, p.y + top_inset, p.x + p.width - inset_x, p.y + p.height - bottom_inset};
}

void draw_screw(Canvas& c, Vec2 centre, double slot_degrees) {
    c.fill(circle(centre + Vec2{0.6, 0.8}, 5.4), kShadow);
    const Vec2 highlight = centre + Vec2{-1.8, -1.8};
    c.fill(circle(centre, 4.8), [highlight](Vec2 p) {
        const Vec2 d = p - highlight;
        return mix(rgb(0xC9CDD3), rgb(0x4B4E54), std::sqrt(dot(d, d)) / 7.0);
    });
    const Vec2 along = bearing(slot_degrees) * 3.6;
    c.fill(line(centre - along, centre + along, 1.4), rgb(0x1E1F22));
}

void draw_plate(Canvas& c) {
    c.fill(rect(0, 0, 476, 147), vertical(kPlateTop, kPlateBottom, 0, 147));
    // Bevelled rim: lit along the top and left, shaded along the bottom and right.
    c.fill(rect(0, 0, 476, 1), rgb(0x6A6E76));
    c.fill(rect(0, 0, 1, 147), rgb(0x55585F));
    c.fill(rect(0, 146, 476, 147), rgb(0x141518));
    c.fill(rect(475, 0, 476, 147), rgb(0x17181B));
    // Recesses that the button groups sit in.
    c.fill(rounded_rect(118, 102, 402, 146.5, 3), kRecess);
    c.fill(rounded_rect(406, 47, 475.5, 118, 3), kRecess);
    c.fill(rounded_rect(0.5, 50, 50.5, 119.5, 3), kRecess);
    c.fill(rounded_rect(0.5, 0.5, 62.5, 47.5, 4), kRecess);
    c.fill(rounded_rect(410.5, 0.5, 475.5, 45.5, 4), kRecess);
}

void draw_cd_slot(Canvas& c) {
    c.fill(rounded_rect(90, 8, 384, 21, 5), vertical(rgb(0x141518), rgb(0x70747C), 8, 21));
    c.fill(rounded_rect(92, 10, 382, 19, 4), kSlot);
    c.fill(rect(97, 14, 377, 15), rgb(0x1A1B1E));  // the disc guide deep inside
    write_from(c, "TUNEBOX", 94, 31, 7, 1.3, kPrint);
    // A compact disc and its name at the right end.
    c.fill(ring({302, 31}, 1.6, 5.2), kPrintDim);
    write_from(c, "COMPACT DISC", 311, 31, 6, 1.1, kPrintDim);
}

void draw_door_button(Canvas& c) {
    const Box b = button_in(kDoorBox, 3.0, 3.0, 3.0);
    draw_button(c, b, kButtonTop, kButtonBottom, 4.0);
    // Eject: a triangle over a bar.
    c.fill(polygon({{31.5, 11.5}, {40.5, 21.0}, {22.5, 21.0}}), kPrint);
    c.fill(rect(22.5, 23.5, 40.5, 26.5), kPrint);
    write(c, "OPEN", {31.5, 35.5}, 6, 1.2, kPrint);
}

void draw_power_button(Canvas& c) {
    const Box b = button_in(kPowerBox, 3.0, 3.0, 3.0);
    draw_button(c, b, kButtonTop, kButtonBottom, 4.0);
    write(c, "POWER", {456.0, 33.5}, 6, 1.2, kPrint);
    // A ring on the button's upper half to push.
    c.fill(ring({443.0, 15.5}, 6.0, 7.4), rgb(0x74787F));
    c.fill(circle({443.0, 15.5}, 6.0), vertical(kButtonBottom, kButtonTop, 9.0, 22.0));
}

// The power button's symbol, which the gauge draws over the plate at all
// times: a small triangle over a bar.
void draw_power_symbol_mark(Canvas& c) {
    const double x = kPowerSymbolPlace.x, y = kPowerSymbolPlace.y;
    c.fill(polygon({{x + 4.0, y + 0.2}, {x + 7.8, y + 4.2}, {x + 0.2, y + 4.2}}), kPrint);
    c.fill(rect(x + 0.5, y + 5.2, x + 7.5, y + 6.8), kPrint);
}

void draw_volume_buttons(Canvas& c, bool lit) {
    const Rgb top = lit ? kLitButtonTop : kButtonTop;
    const Rgb bottom = lit ? kLitButtonBottom : kButtonBottom;
    const Rgb ink = lit ? kBacklight : kPrint;
    const Box up = button_in(kVolumeUpBox, 2.0, 2.0, 1.0);
    const Box down = button_in(kVolumeDownBox, 2.0, 2.0, 2.0);
    draw_button(c, up, top, bottom);
    draw_button(c, down, top, bottom);
    c.fill(arrowhead({(up.x0 + up.x1) / 2.0, (up.y0 + up.y1) / 2.0}, 0.0, 9.0, 15.0), ink);
    c.fill(arrowhead({(down.x0 + down.x1) / 2.0, (down.y0 + down.y1) / 2.0}, 180.0, 9.0, 15.0), ink);
    write(c, "VOL", {25.5, 127.0}, 7, 1.4, ink);
}

void draw_knob(Canvas& c) {
    const Vec2 k = kKnobCentre;
    // Scale: dots from the left (silence) over the top to the right (full),
    // growing with the volume.
    for (int i = 0; i <= 8; ++i) {
        const double deg = 270.0 + 22.5 * i;
        c.fill(circle(polar(k, 34.0, deg), 0.8 + 0.09 * i), kPrintDim);
    }
    c.fill(circle(k + Vec2{1.0, 1.6}, 30.8), kShadow);
    // Knurled skirt, lit from the top left.
    c.fill(ring(k, 26.0, 30.0), [k](Vec2 p) {
        const Vec2 d = p - k;
        const double angle = std::atan2(d.y, d.x);
        const double light = (dot(d * (1.0 / std::sqrt(dot(d, d))), bearing(315.0)) + 1.0) / 2.0;
        const double ridge = std::cos(angle * 60.0) > 0.0 ? 0.12 : -0.12;
        return mix(kKnobDark, kKnobLight, std::clamp(0.15 + 0.5 * light + ridge, 0.0, 1.0));
    });
    // Cap: dark, with a soft highlight towards the top left, so that the
    // white pointer reads on it.
    const Vec2 highlight = k + Vec2{-10.0, -11.0};
    c.fill(circle(k, 26.0), [highlight](Vec2 p) {
        const Vec2 d = p - highlight;
        return mix(rgb(0x62666D), rgb(0x202225), std::sqrt(dot(d, d)) / 38.0);
    });
    c.fill(ring(k, 25.2, 26.0), rgb(0x1A1B1E));
    c.fill(ring(k, 8.0, 8.8), rgb(0x2E3034));
}

void draw_power_light(Canvas& c, bool on) {
    const Vec2 centre{kPowerLightPlace.x + kPowerLightPlace.width / 2.0,
                      kPowerLightPlace.y + kPowerLightPlace.height / 2.0};
    if (on) {
        c.fill(circle(centre, 6.4), [centre](Vec2 p) {
            const Vec2 d = p - centre;
            return mix(kRedGlow, rgb(0x4A2420), (std::sqrt(dot(d, d)) - 4.0) / 2.4);
        });
        c.fill(circle(centre, 4.2), kRed);
        c.fill(circle(centre + Vec2{-1.3, -1.3}, 1.3), rgb(0xFFB4A8));
    } else {
        c.fill(circle(centre, 5.6), rgb(0x5A5D63));
        c.fill(circle(centre, 4.2), kLampOff);
        c.fill(circle(centre + Vec2{-1.3, -1.3}, 1.0), rgb(0x6A4440));
    }
}

void draw_pause_button(Canvas& c, int pause) {
    draw_button(c, button_in(kPauseBox, 1.0, 4.0, 2.0), kButtonTop, kButtonBottom);
    const Rgb ink = pause < 0 ? kPrint : kBacklight;
    // Play and pause: a triangle and two bars.
    c.fill(polygon({{127.0, 114.5}, {131.8, 118.0}, {127.0, 121.5}}), ink);
    c.fill(rect(133.6, 114.5, 135.2, 121.5), ink);
    c.fill(rect(136.8, 114.5, 138.4, 121.5), ink);
    // Pause lamp below the symbol.
    if (pause == 1) {
        c.fill(rounded_rect(127.5, 123.0, 139.5, 127.0, 1.6), kRedGlow);
        c.fill(rounded_rect(128.5, 123.8, 138.5, 126.2, 1.0), kRed);
    } else {
        c.fill(rounded_rect(128.5, 123.8, 138.5, 126.2, 1.0), kLampOff);
    }
}

double preset_centre(int preset) {  // preset 0 to 5
    return (kPresetEdges[static_cast<std::size_t>(preset)] +
            kPresetEdges[static_cast<std::size_t>(preset) + 1]) / 2.0;
}

void draw_preset_buttons(Canvas& c, int digits) {
    static constexpr std::array<std::string_view, 6> kDigits{"1", "2", "3", "4", "5", "6"};
    for (int i = 0; i < 6; ++i) {
        const double x0 = kPresetEdges[static_cast<std::size_t>(i)];
        const double x1 = kPresetEdges[static_cast<std::size_t>(i) + 1];
        draw_button(c, {x0 + 1.0, kRowTop + 4.0, x1 - 1.0, kRowBottom - 2.0}, kButtonTop, kButtonBottom);
        const double cx = preset_centre(i);
        write(c, kDigits[static_cast<std::size_t>(i)], {cx, 117.5}, 9, 1.7, digits < 0 ? kPrint : kBacklight);
        if (digits == i) c.fill(rect(cx - 8.0, 125.0, cx + 8.0, 128.0), kPresetBar);
        // Grip lines on the lower half.
        for (int g = 0; g < 3; ++g) {
            const double y = 133.0 + 3.0 * g;
            c.fill(rect(cx - 6.0, y, cx + 6.0, y + 1.0), rgb(0x34373C));
        }
    }
}

void draw_track_buttons(Canvas& c) {
    draw_button(c, button_in(kPreviousBox, 1.0, 4.0, 2.0), kButtonTop, kButtonBottom);
    draw_button(c, button_in(kNextBox, 1.0, 4.0, 2.0), kButtonTop, kButtonBottom);
    const double cy = 118.0;
    const double prev = kPreviousBox.x + kPreviousBox.width / 2.0;
    c.fill(rect(prev - 6.5, cy - 3.8, prev - 5.0, cy + 3.8), kPrint);
    c.fill(arrowhead({prev - 2.3, cy}, 270.0, 5.2, 7.6), kPrint);
    c.fill(arrowhead({prev + 2.9, cy}, 270.0, 5.2, 7.6), kPrint);
    const double next = kNextBox.x + kNextBox.width / 2.0;
    c.fill(arrowhead({next - 2.9, cy}, 90.0, 5.2, 7.6), kPrint);
    c.fill(arrowhead({next + 2.3, cy}, 90.0, 5.2, 7.6), kPrint);
    c.fill(rect(next + 5.0, cy - 3.8, next + 6.5, cy + 3.8), kPrint);
}

// The three mode buttons, top to bottom CD, FM (labelled 1) and AM
// (labelled 2). The lamp and label of each sit where the gauge draws the
// mode button images; the band name beside them is printed on the plate.
void draw_mode_buttons(Canvas& c, int mode) {
    static constexpr std::array<std::string_view, 3> kLabels{"CD", "1", "2"};
    static constexpr std::array<std::string_view, 3> kBands{"", "FM", "AM"};
    for (int j = 0; j < 3; ++j) {
        const double top = kModeTop + kModeRowHeight * j;
        draw_button(c, {kModeLeft + 2.0, top + 2.0, 474.0, top + kModeRowHeight - 2.0}, kButtonTop,
                    kButtonBottom);
        const double cy = top + kModeRowHeight / 2.0;
        const bool lit = mode == j;
        const Rgb ink = mode < 0 ? kPrint : kBacklight;
        c.fill(circle({421.5, cy}, 2.5), rgb(0x2A2C30));
        c.fill(circle({421.5, cy}, 1.9), lit ? kGreen : rgb(0x24402A));
        write(c, kLabels[static_cast<std::size_t>(j)], {436.0, cy}, 8, 1.5, lit ? rgb(0xFFE6A6) : ink);
        if (j == 0) {
            c.fill(ring({461.0, cy}, 1.4, 4.6), kPrintDim);
        } else {
            write(c, kBands[static_cast<std::size_t>(j)], {461.0, cy}, 6, 1.2, kPrintDim);
        }
    }
}

// ---------------------------------------------------------------- display

struct Station {
    std::string_view name;
    std::string_view frequency;
};
constexpr std::array<Station, 6> kFmStations{{
    {"JAZZ 88", "88.5 MHZ"},
    {"CLASSIC FM", "91.3 MHZ"},
    {"ROCK 95", "95.7 MHZ"},
    {"HITS RADIO", "99.1 MHZ"},
    {"COUNTRY", "102.7 MHZ"},
    {"CITY NEWS", "106.3 MHZ"},
}};
constexpr std::array<Station, 6> kAmStations{{
    {"TALK 54", "540 KHZ"},
    {"SPORTS", "680 KHZ"},
    {"NEWS 81", "810 KHZ"},
    {"TRAFFIC", "1010 KHZ"},
    {"WEATHER", "1130 KHZ"},
    {"OLDIES", "1490 KHZ"},
}};

void draw_display(Canvas& c, int caption) {
    const double x0 = kCaptionPlace.x, y0 = kCaptionPlace.y;
    const double x1 = x0 + kCaptionPlace.width, y1 = y0 + kCaptionPlace.height;
    // Bezel round the window.
    c.fill(rounded_rect(x0 - 5.0, y0 - 5.0, x1 + 5.0, y1 + 2.5, 4.0),
           vertical(rgb(0x101113), rgb(0x5E6269), y0 - 5.0, y1 + 2.5));
    c.fill(rounded_rect(x0 - 3.5, y0 - 3.5, x1 + 3.5, y1 + 1.0, 3.0), rgb(0x141517));
    if (caption < 0) {
        // Unlit: dark glass with a faint diagonal sheen.
        c.fill(rounded_rect(x0, y0, x1, y1, 2.0), [=](Vec2 p) {
            const double band = std::abs((p.x - x0) * 0.35 - (p.y - y0) - 20.0);
            return band < 9.0 ? mix(kGlassSheen, kGlass, band / 9.0) : kGlass;
        });
        return;
    }
    const double mid = (y0 + y1) / 2.0;
    c.fill(rounded_rect(x0, y0, x1, y1, 2.0),
           [=](Vec2 p) { return mix(kAmber, kAmberEdge, std::abs(p.y - mid) / (y1 - y0) * 2.0); });
    if (caption == 0) {
        write(c, "CD", {x0 + 44.0, y0 + 16.0}, 14, 2.3, kInk);
        write(c, "PLAYER", {x0 + 44.0, y0 + 33.0}, 6, 1.2, kInk);
        // Dark window for the track number the host writes in.
        const Place& t = kTrackNumberPlace;
        c.fill(rounded_rect(t.x - 1.0, t.y - 1.0, t.x + t.width + 1.0, t.y + t.height + 1.0, 2.5), kCounter);
        write(c, "TRACK", {x0 + 166.0, y0 + 16.0}, 8, 1.5, kInk);
        c.fill(arrowhead({x0 + 150.0, y0 + 31.0}, 90.0, 6.0, 7.0), kInk);
        c.fill(rect(x0 + 157.0, y0 + 27.5, x0 + 159.0, y0 + 34.5), kInk);
        c.fill(rect(x0 + 161.0, y0 + 27.5, x0 + 163.0, y0 + 34.5), kInk);
        return;
    }
    const bool fm = caption <= 6;
    const Station& station = (fm ? kFmStations : kAmStations)[static_cast<std::size_t>((caption - 1) % 6)];
    const char preset = static_cast<char>('1' + (caption - 1) % 6);
    write(c, station.name, {(x0 + x1) / 2.0, y0 + 15.5}, 13, 2.1, kInk);
    const std::string band = std::string(fm ? "FM" : "AM") + "  P" + preset;
    write_from(c, band, x0 + 9.0, y0 + 33.5, 7, 1.3, kInk);
    write_to(c, station.frequency, x1 - 9.0, y0 + 33.5, 7, 1.3, kInk);
    c.fill(rect(x0 + 8.0, y0 + 26.0, x1 - 8.0, y0 + 27.0), mix(kAmber, kInk, 0.35));
}

// ---------------------------------------------------------------- face

Canvas draw_face(const Lights& lights) {
    Canvas c(kFacePlace.width, kFacePlace.height, kPlateTop);
    draw_plate(c);
    draw_cd_slot(c);
    draw_screw(c, {76.0, 14.5}, 35.0);
    draw_screw(c, {397.0, 14.5}, 120.0);
    draw_screw(c, {10.0, 138.0}, 70.0);
    draw_screw(c, {466.0, 138.0}, 160.0);
    draw_door_button(c);
    draw_power_button(c);
    if (lights.power_symbol) draw_power_symbol_mark(c);
    draw_volume_buttons(c, lights.volume_buttons);
    draw_knob(c);
    draw_display(c, lights.caption);
    draw_power_light(c, lights.power_light);
    write(c, "ON", {391.5, 80.0}, 5, 1.0, kPrintDim);
    draw_pause_button(c, lights.pause);
    draw_preset_buttons(c, lights.preset_digits);
    draw_track_buttons(c);
    draw_mode_buttons(c, lights.mode);
    return c;
}

const Canvas& plain_face() {
    static const Canvas face = draw_face(Lights{});
    return face;
}

// The part of the face drawn with `lights` that the gauge shows at `place`:
// pure black wherever it matches the plain face.
Artwork cut(const Lights& lights, const Place& place, std::vector<Rgb> exact) {
    const Canvas lit = draw_face(lights);
    const Canvas& plain = plain_face();
    Canvas out(place.width, place.height, kTransparent);
    for (int y = 0; y < place.height; ++y) {
        for (int x = 0; x < place.width; ++x) {
            const Rgb colour = lit.at(place.x + x, place.y + y);
            if (colour == plain.at(place.x + x, place.y + y)) continue;
            // A lit pixel that happens to be black must not vanish.
            out.set(x, y, colour == kTransparent ? rgb(0x010101) : colour);
        }
    }
    exact.push_back(kTransparent);
    return {std::move(out), std::move(exact)};
}

}  // namespace

// 476 x 147: the whole face with the radio off. It is the background, drawn
// opaque.
Artwork draw_radio_face() {
    return {Canvas(plain_face()), {kSlot, kGlass, kPrint, kRecess}};
}

// 476 x 147: the two volume buttons and their label lit; black elsewhere.
Artwork draw_radio_volume_buttons_lit() {
    Lights lights;
    lights.volume_buttons = true;
    return cut(lights, kFacePlace, {kBacklight});
}

// 17 x 14 on the pause button: image 0 the backlit symbol, image 1 the same
// with the pause lamp lit.
Artwork draw_radio_pause_light(int image) {
    Lights lights;
    lights.pause = image;
    return cut(lights, kPausePlace, {kBacklight, kRed});
}

// 27 x 13: the lit power lamp, a red dot.
Artwork draw_radio_power_light() {
    Lights lights;
    lights.power_light = true;
    return cut(lights, kPowerLightPlace, {kRed});
}

// 202 x 43, the display window: image 0 the CD player (with a dark window
// where the host writes the track number), images 1 to 6 the FM presets and
// 7 to 12 the AM presets, each with its station name, band, preset and
// frequency, dark on the amber display.
Artwork draw_radio_caption(int image) {
    Lights lights;
    lights.caption = image;
    return cut(lights, kCaptionPlace, {kAmber, kInk, kCounter});
}

// 197 x 19 over the preset buttons: the digits 1 to 6 lit, image i (0 to 5)
// with a red bar under digit i + 1, image 6 with none.
Artwork draw_radio_preset_digits(int image) {
    Lights lights;
    lights.preset_digits = image;
    return cut(lights, kDigitsPlace, {kBacklight, kPresetBar});
}

// 30 x 66 over the lamps and labels of the mode buttons: all labels lit,
// and the lamp and label of the CD (image 0), FM (1) or AM (2) button
// brighter; image 3 none.
Artwork draw_radio_mode_buttons(int image) {
    Lights lights;
    lights.mode = image;
    return cut(lights, kModePlace, {kBacklight, kGreen});
}

// 31 x 9 volume pointer, turned by the host about pixel (1, 4): black but
// for a small white triangle at the right end, pointing right, which sits
// on the knob's rim.
Artwork draw_radio_volume_pointer() {
    Canvas c(31, 9, kTransparent);
    c.fill(polygon({{23.0, 1.0}, {30.8, 4.5}, {23.0, 8.0}}), kPointer);
    return {std::move(c), {kTransparent, kPointer}};
}

// 8 x 7, the symbol on the power button: a small triangle over a bar.
Artwork draw_radio_power_symbol() {
    Lights lights;
    lights.power_symbol = true;
    return cut(lights, kPowerSymbolPlace, {kPrint});
}

}  // namespace artgen

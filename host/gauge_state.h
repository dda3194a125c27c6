// A snapshot of everything a gauge shows and did, for scripts and reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/abi.h"
#include "host/number_text.h"

namespace host {

struct SourceState {
    std::int32_t token = 0;
    double value = 0.0;
};

struct ElementState {
    unsigned number = 0;  // 1-based, depth first
    unsigned depth = 0;
    Word kind = 0;
    std::int32_t bitmap_id = 0;
    std::int32_t x = 0, y = 0;
    Word image_flags = 0;
    bool hidden = false;
    std::vector<SourceState> sources;
    std::vector<std::pair<Word, Word>> failures;  // key and action of each failure record
    std::optional<double> result;  // what its callback returned in the last update
    // needle: clockwise turn of the bitmap as drawn, in degrees
    std::optional<double> needle_angle;
    // sprite: block values times their scales
    std::optional<double> sprite_x, sprite_y, sprite_rotation;
    // icon
    std::optional<int> icon_index;
    std::int32_t shown_bitmap = 0;
    // string
    std::optional<std::string> text;
    Word foreground = 0, background = 0, highlight = 0;
    std::string font;
    Word font_weight = 0;
    std::int32_t width = 0, height = 0;
};

struct KeyEvent {
    unsigned update = 0;  // updates run before it was sent
    Word event_id = 0;
    Word value = 0;
};

// A record of the installed mouse rectangle list, its box on the gauge.
struct RectangleState {
    unsigned number = 0;  // 1-based, in list order
    Word type = 0;        // parent, child or tooltip
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    std::int32_t cursor = 0;
    Word help_id = 0;
    Word event_flags = 0;
    Word key_event = 0;  // child: the key event it sends
    std::string tooltip;  // tooltip: its text as declared
};

struct GaugeState {
    std::string name;
    Word version = 0;
    unsigned updates = 0;
    double seconds = 0.0;
    std::vector<ElementState> elements;
    std::vector<RectangleState> rectangles;
    std::vector<KeyEvent> key_events;
    std::vector<std::string> warnings;
};

const char* kind_name(Word kind);

// The mouse cursors of a rectangle that the host knows by name.
struct CursorName {
    const char* name;
    std::int32_t id;
};
inline constexpr CursorName cursor_names[] = {{"none", -1}, {"uparrow", 1}, {"downarrow", 2}, {"hand", 5}};
// The name of a cursor id, or null for an id the host knows no name of.
const char* cursor_name(std::int32_t id);

std::string to_text(const GaugeState& state);
// The same state as JSON: the module's texts (its name, string texts, fonts
// and tooltips) converted from the ANSI code page to UTF-8, not-a-number and
// the infinities as the strings "nan", "inf" and "-inf".
std::string to_json(const GaugeState& state);
// One line: the elements whose look changes (angles, icons, texts).
std::string to_brief(const GaugeState& state);

}  // namespace host

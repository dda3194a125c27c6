#include "host/serve/gauge_inspector.h"

#include <vector>

#include "host/gauge_state.h"
#include "host/hex_text.h"
#include "host/json_writer.h"
#include "host/layout.h"
#include "host/memory_probe.h"
#include "host/panel.h"

namespace host::serve {
namespace {

// A cursor by its name, or by its number when the host knows no name of it.
std::string cursor_text(std::int32_t cursor) {
    const char* name = cursor_name(cursor);
    return name ? name : std::to_string(cursor);
}

const char* rectangle_type(Word type) {
    switch (type) {
    case layout::mouse::parent: return "parent";
    case layout::mouse::child: return "child";
    case layout::mouse::tooltip: return "tooltip";
    default: return "other";
    }
}

// Where an element is drawn on the gauge, as far as its record says: a
// string's box, a bitmap's rectangle at the element's position (a sprite's
// area is its companion bitmap's), and a needle's pivot as an empty box.
void drawn_box(const Panel& panel, const ElementState& element, std::int32_t& width, std::int32_t& height) {
    width = height = 0;
    if (element.kind == layout::element::string) {
        width = element.width;
        height = element.height;
        return;
    }
    if (element.kind == layout::element::needle) return;
    const std::int32_t id = element.kind == layout::element::sprite ? element.bitmap_id + 3 : element.bitmap_id;
    const Bitmap* bitmap = panel.elements().bitmap(id);
    if (!bitmap && element.kind == layout::element::sprite) bitmap = panel.elements().bitmap(element.bitmap_id);
    if (!bitmap) return;
    width = bitmap->width;
    height = bitmap->height;
}

std::string shown_value(const ElementState& element) {
    if (element.text) return json_ansi_text(*element.text);
    if (element.needle_angle) return json_number(*element.needle_angle);
    if (element.sprite_rotation) return json_number(*element.sprite_rotation);
    if (element.icon_index) return std::to_string(*element.icon_index);
    return "null";
}

}  // namespace

std::string inspect_gauge(const Panel& panel) {
    const GaugeState state = panel.state();
    std::string json = "{\"elements\":[";
    for (const ElementState& element : state.elements) {
        std::int32_t width = 0, height = 0;
        drawn_box(panel, element, width, height);
        if (json.back() == '}') json += ",";
        json += "{\"number\":" + std::to_string(element.number) + ",\"kind\":" + json_text(kind_name(element.kind)) +
                ",\"bitmap\":" + std::to_string(element.bitmap_id) + ",\"x\":" + std::to_string(element.x) +
                ",\"y\":" + std::to_string(element.y) + ",\"width\":" + std::to_string(width) +
                ",\"height\":" + std::to_string(height) + ",\"hidden\":" + (element.hidden ? "true" : "false") +
                ",\"value\":" + shown_value(element) + "}";
    }
    json += "],\"rectangles\":[";
    for (std::size_t n = 0; n < state.rectangles.size(); ++n) {
        const RectangleState& rectangle = state.rectangles[n];
        if (rectangle.type == layout::mouse::tooltip) continue;
        // A tooltip record describes the rectangle before it.
        std::string tooltip = "null";
        if (n + 1 < state.rectangles.size() && state.rectangles[n + 1].type == layout::mouse::tooltip)
            tooltip = json_ansi_text(state.rectangles[n + 1].tooltip);
        if (json.back() == '}') json += ",";
        json += "{\"number\":" + std::to_string(rectangle.number) + ",\"type\":" + json_text(rectangle_type(rectangle.type)) +
                ",\"x\":" + std::to_string(rectangle.x) + ",\"y\":" + std::to_string(rectangle.y) +
                ",\"width\":" + std::to_string(rectangle.width) + ",\"height\":" + std::to_string(rectangle.height) +
                ",\"cursor\":" + json_text(cursor_text(rectangle.cursor)) + ",\"help_id\":" + std::to_string(rectangle.help_id) +
                ",\"tooltip\":" + tooltip + "}";
    }
    return json + "]}";
}

std::optional<std::string> inspect_record(const Panel& panel, const std::string& kind, unsigned number,
                                          std::string& error) {
    Address address = 0;
    unsigned words = 0;
    if (kind == "element") {
        const std::vector<ElementNode>& elements = panel.model().elements;
        if (number < 1 || number > elements.size()) {
            error = "the gauge has no element " + std::to_string(number) + " (it has " + std::to_string(elements.size()) + ")";
            return std::nullopt;
        }
        const ElementNode& element = elements[number - 1];
        address = element.address;
        words = layout::record_words(element.kind, panel.model().version);
    } else if (kind == "rectangle") {
        for (const MouseRecord& record : panel.mouse().records())
            if (record.index + 1 == number) {
                address = record.address;
                words = layout::mouse::words;
            }
        if (address == 0) {
            error = "the gauge has no mouse rectangle " + std::to_string(number);
            return std::nullopt;
        }
    } else {
        error = "a record is an element or a rectangle";
        return std::nullopt;
    }
    if (words == 0) words = 16;  // an element kind of no known length: its first words
    std::vector<Word> values(words);
    if (!probe_copy(values.data(), reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address)), words * sizeof(Word))) {
        error = "the record's memory at " + hex_word(address) + " cannot be read";
        return std::nullopt;
    }
    std::string json = "{\"record\":" + json_text(kind + " " + std::to_string(number)) + ",\"address\":" +
                       json_text(hex_word(address)) + ",\"words\":[";
    for (unsigned word = 0; word < words; ++word)
        json += std::string(word ? "," : "") + "{\"word\":" + std::to_string(word) + ",\"hex\":" + json_text(hex_word(values[word])) + "}";
    return json + "]}";
}

}  // namespace host::serve

#include "host/gauge_state.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "host/hex_text.h"
#include "host/json_writer.h"
#include "host/layout.h"

namespace host {
namespace {

std::string colour(Word value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", value);
    return text;
}

std::string in_quotes(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

const char* rectangle_type_name(Word type) {
    switch (type) {
        case layout::mouse::parent: return "area";
        case layout::mouse::child: return "button";
        case layout::mouse::tooltip: return "tooltip";
        default: return "record";
    }
}

}  // namespace

const char* kind_name(Word kind) {
    switch (kind) {
        case layout::element::static_image: return "static image";
        case layout::element::needle: return "needle";
        case layout::element::string: return "string";
        case layout::element::icon: return "icon";
        case layout::element::sprite: return "sprite";
        default: return "unknown";
    }
}

const char* cursor_name(std::int32_t id) {
    for (const CursorName& cursor : cursor_names)
        if (cursor.id == id) return cursor.name;
    return nullptr;
}

std::string to_text(const GaugeState& state) {
    std::ostringstream out;
    out << "gauge \"" << state.name << "\" (version " << state.version << ") after " << state.updates
        << " updates, " << format_number(state.seconds) << " s\n";
    for (const ElementState& element : state.elements) {
        out << std::string(2 + 2 * element.depth, ' ') << element.number << ". " << kind_name(element.kind);
        if (element.bitmap_id != -1) out << " bitmap " << element.bitmap_id;
        out << " at (" << element.x << ", " << element.y << ") flags " << hex_word(element.image_flags);
        if (element.hidden) out << " hidden";
        if (!element.failures.empty()) {
            out << " failures";
            for (const auto& [key, action] : element.failures) out << " " << key << ":" << action;
        }
        for (std::size_t n = 0; n < element.sources.size(); ++n) {
            const SourceState& source = element.sources[n];
            if (source.token == 0 && source.value == 0.0) continue;
            out << (element.kind == layout::element::sprite ? " block" : " var") << n + 1 << "=";
            if (source.token != 0) out << "[" << hex_word(static_cast<Word>(source.token)) << "]";
            out << format_number(source.value);
        }
        if (element.result) out << " -> " << format_number(*element.result);
        if (element.needle_angle) out << " angle " << format_number(*element.needle_angle);
        if (element.kind == layout::element::sprite) {
            if (element.sprite_rotation) out << " rotation " << format_number(*element.sprite_rotation);
            if (element.sprite_x && *element.sprite_x != 0) out << " dx " << format_number(*element.sprite_x);
            if (element.sprite_y && *element.sprite_y != 0) out << " dy " << format_number(*element.sprite_y);
        }
        if (element.icon_index) out << " icon " << *element.icon_index << " (bitmap " << element.shown_bitmap << ")";
        if (element.kind == layout::element::string) {
            out << " text " << (element.text ? in_quotes(*element.text) : "(none yet)") << " in " << element.width << "x"
                << element.height << " " << in_quotes(element.font) << " " << element.font_weight << " fg "
                << colour(element.foreground) << " bg " << colour(element.background) << " hl "
                << colour(element.highlight);
        }
        out << "\n";
    }
    if (!state.rectangles.empty()) out << "  mouse rectangles:\n";
    for (const RectangleState& rectangle : state.rectangles) {
        out << "    " << rectangle.number << ". " << rectangle_type_name(rectangle.type);
        if (rectangle.type == layout::mouse::tooltip) {
            out << " " << in_quotes(rectangle.tooltip) << "\n";
            continue;
        }
        out << " (" << rectangle.x << ", " << rectangle.y << ") " << rectangle.width << "x" << rectangle.height;
        if (rectangle.cursor != -1) out << " cursor " << rectangle.cursor;
        if (rectangle.help_id != 0) out << " help " << hex_word(rectangle.help_id);
        if (rectangle.event_flags != 0) out << " events " << hex_word(rectangle.event_flags);
        if (rectangle.key_event != 0) out << " key event " << hex_word(rectangle.key_event);
        out << "\n";
    }
    if (!state.key_events.empty()) {
        out << "  key events:";
        for (const KeyEvent& event : state.key_events)
            out << " " << hex_word(event.event_id) << "(" << event.value << ")@" << event.update;
        out << "\n";
    }
    for (const std::string& warning : state.warnings) out << "  warning: " << warning << "\n";
    return out.str();
}

std::string to_brief(const GaugeState& state) {
    // Rounded to hundredths for reading; the other forms keep every digit.
    auto rounded = [](double value) {
        if (!std::isfinite(value)) return format_number(value);
        return format_number(std::round(value * 100.0) / 100.0);
    };
    // A one-character text as the eye sees it: drawn in its own background
    // colour it does not show.
    auto seen = [](const ElementState& element) {
        if (element.hidden) return std::string(1, ' ');
        return element.foreground == element.background ? std::string(1, ' ') : *element.text;
    };
    auto is_character = [](const ElementState& element) {
        return element.kind == layout::element::string && element.text && element.text->size() == 1;
    };
    std::ostringstream out;
    out << "t=" << rounded(state.seconds) << "s";
    const auto& elements = state.elements;
    for (std::size_t n = 0; n < elements.size(); ++n) {
        const ElementState& element = elements[n];
        // A row of one-character fields reads as one text.
        if (is_character(element) && n + 1 < elements.size() && is_character(elements[n + 1])) {
            std::size_t last = n;
            std::string row;
            while (last < elements.size() && is_character(elements[last]) &&
                   elements[last].depth == element.depth && elements[last].y == element.y)
                row += seen(elements[last++]);
            if (last - n > 1) {
                out << " | " << element.number << "-" << elements[last - 1].number << ": " << in_quotes(row);
                n = last - 1;
                continue;
            }
        }
        std::string shown;
        if (element.needle_angle) shown = "needle " + rounded(*element.needle_angle);
        else if (element.sprite_rotation) shown = "rotation " + rounded(*element.sprite_rotation);
        else if (element.icon_index) shown = "icon " + std::to_string(*element.icon_index);
        else if (element.text) shown = in_quotes(*element.text);
        else continue;
        out << " | " << element.number << ": " << shown;
        if (element.hidden) out << " (hidden)";
    }
    return out.str();
}

std::string to_json(const GaugeState& state) {
    std::ostringstream out;
    out << "{\"gauge\":" << json_ansi_text(state.name) << ",\"version\":" << state.version
        << ",\"updates\":" << state.updates << ",\"seconds\":" << json_number(state.seconds) << ",\"elements\":[";
    for (std::size_t n = 0; n < state.elements.size(); ++n) {
        const ElementState& element = state.elements[n];
        if (n) out << ",";
        out << "{\"number\":" << element.number << ",\"depth\":" << element.depth << ",\"kind\":"
            << json_text(kind_name(element.kind)) << ",\"bitmap\":" << element.bitmap_id << ",\"x\":" << element.x
            << ",\"y\":" << element.y << ",\"image_flags\":" << element.image_flags
            << ",\"hidden\":" << (element.hidden ? "true" : "false") << ",\"failures\":[";
        for (std::size_t f = 0; f < element.failures.size(); ++f)
            out << (f ? "," : "") << "{\"key\":" << element.failures[f].first
                << ",\"action\":" << element.failures[f].second << "}";
        out << "],\"sources\":[";
        for (std::size_t s = 0; s < element.sources.size(); ++s) {
            if (s) out << ",";
            out << "{\"token\":" << element.sources[s].token << ",\"value\":" << json_number(element.sources[s].value)
                << "}";
        }
        out << "]";
        if (element.result) out << ",\"result\":" << json_number(*element.result);
        if (element.needle_angle) out << ",\"angle\":" << json_number(*element.needle_angle);
        if (element.sprite_x) out << ",\"sprite_x\":" << json_number(*element.sprite_x);
        if (element.sprite_y) out << ",\"sprite_y\":" << json_number(*element.sprite_y);
        if (element.sprite_rotation) out << ",\"rotation\":" << json_number(*element.sprite_rotation);
        if (element.icon_index)
            out << ",\"icon\":" << *element.icon_index << ",\"shown_bitmap\":" << element.shown_bitmap;
        if (element.kind == layout::element::string) {
            out << ",\"text\":" << (element.text ? json_ansi_text(*element.text) : "null")
                << ",\"foreground\":" << element.foreground << ",\"background\":" << element.background
                << ",\"highlight\":" << element.highlight << ",\"font\":" << json_ansi_text(element.font)
                << ",\"weight\":" << element.font_weight << ",\"width\":" << element.width
                << ",\"height\":" << element.height;
        }
        out << "}";
    }
    out << "],\"rectangles\":[";
    for (std::size_t n = 0; n < state.rectangles.size(); ++n) {
        const RectangleState& rectangle = state.rectangles[n];
        out << (n ? "," : "") << "{\"number\":" << rectangle.number << ",\"type\":"
            << json_text(rectangle_type_name(rectangle.type));
        if (rectangle.type == layout::mouse::tooltip) {
            out << ",\"tooltip\":" << json_ansi_text(rectangle.tooltip) << "}";
            continue;
        }
        out << ",\"x\":" << rectangle.x << ",\"y\":" << rectangle.y << ",\"width\":" << rectangle.width
            << ",\"height\":" << rectangle.height << ",\"cursor\":" << rectangle.cursor
            << ",\"help_id\":" << rectangle.help_id << ",\"event_flags\":" << rectangle.event_flags
            << ",\"key_event\":" << rectangle.key_event << "}";
    }
    out << "],\"key_events\":[";
    for (std::size_t n = 0; n < state.key_events.size(); ++n) {
        const KeyEvent& event = state.key_events[n];
        if (n) out << ",";
        out << "{\"update\":" << event.update << ",\"id\":" << event.event_id << ",\"value\":" << event.value << "}";
    }
    out << "],\"warnings\":[";
    for (std::size_t n = 0; n < state.warnings.size(); ++n) out << (n ? "," : "") << json_text(state.warnings[n]);
    out << "]}";
    return out.str();
}

}  // namespace host

// Checks: each compares what the gauge shows or did with what the script
// expects, and a failure is reported with the line and both values.
#include <cmath>

#include "host/gauge_state.h"
#include "host/script/command_table.h"
#include "host/script/script_runner.h"

namespace host::script {
namespace {

std::int32_t parse_cursor(const std::string& word, unsigned line) {
    for (const CursorName& cursor : cursor_names)
        if (word == cursor.name) return cursor.id;
    return static_cast<std::int32_t>(
        parse_integer(word, line, "the cursor (none, uparrow, downarrow, hand or a number)", -0x80000000LL, 0x7FFFFFFF));
}

void expect_element(Invocation& at) {
    const unsigned n = at.number();
    GaugeState state = at.script.require_panel(at).state();
    const auto number =
        parse_integer(at.arg(0), n, "the element number", 1, static_cast<long long>(state.elements.size()));
    const ElementState& element = state.elements[static_cast<std::size_t>(number - 1)];
    const std::string& field = at.arg(1);
    const std::string& expected = at.arg(2);
    double tolerance = 0.0;
    if (at.args.size() == 4) {
        if (at.arg(3).size() < 2 || at.arg(3)[0] != '~') throw at.error("a tolerance is written ~VALUE, e.g. ~0.001");
        tolerance = parse_number(at.arg(3).substr(1), n, "the tolerance");
        if (!(tolerance >= 0)) throw at.error("a tolerance is a number of at least 0, found " + at.arg(3));
    }
    const std::string subject = "element " + at.arg(0) + " " + field;

    auto number_check = [&](std::optional<double> actual) {
        const double want = parse_number(expected, n, "the expected value");
        at.script.check(at, actual && same_number(*actual, want, tolerance),
                        subject + " is " + (actual ? format_number(*actual) : "not set") + ", expected " + expected);
    };
    auto text_check = [&](const std::optional<std::string>& actual) {
        at.script.check(at, actual && *actual == expected,
                        subject + " is " + (actual ? in_quotes(*actual) : "not set") + ", expected " + in_quotes(expected));
    };

    if (field == "kind") text_check(std::string(kind_name(element.kind)));
    else if (field == "bitmap") number_check(element.bitmap_id);
    else if (field == "x") number_check(element.x);
    else if (field == "y") number_check(element.y);
    else if (field == "flags") number_check(element.image_flags);
    else if (field == "hidden") {
        if (expected != "yes" && expected != "no") throw at.error("hidden is checked against yes or no");
        at.script.check(at, element.hidden == (expected == "yes"),
                        subject + " is " + (element.hidden ? "yes" : "no") + ", expected " + expected);
    } else if (field == "value") number_check(element.result);
    else if (field == "angle") number_check(element.needle_angle);
    else if (field == "rotation") number_check(element.sprite_rotation);
    else if (field == "dx") number_check(element.sprite_x);
    else if (field == "dy") number_check(element.sprite_y);
    else if (field == "icon") number_check(element.icon_index ? std::optional<double>(*element.icon_index) : std::nullopt);
    else if (field == "shown-bitmap") number_check(element.shown_bitmap);
    else if (field == "text") text_check(element.text);
    else if (field == "foreground") number_check(element.foreground);
    else if (field == "background") number_check(element.background);
    else if (field == "highlight") number_check(element.highlight);
    else if (field == "font") text_check(element.font);
    else if (field == "weight") number_check(element.font_weight);
    else if (field == "width") number_check(element.width);
    else if (field == "height") number_check(element.height);
    else if (field == "var1" || field == "var2" || field == "var3") {
        const std::size_t source = static_cast<std::size_t>(field[3] - '1');
        number_check(source < element.sources.size() ? std::optional<double>(element.sources[source].value)
                                                      : std::nullopt);
    } else {
        throw at.error("expect element: unknown field \"" + field + "\"");
    }
}

void expect_clicked(Invocation& at) {
    const unsigned n = at.number();
    const LastClick& last = at.script.last_click();
    if (!last.done) throw at.error("expect clicked: no click yet");
    const ClickResult& click = last.result;
    std::string actual = click.handled ? "rectangle " + std::to_string(click.rectangle) : "none";
    if (at.arg(0) == "none") {
        if (at.args.size() != 1) throw at.error("usage: expect clicked RECTANGLE|none [returned VALUE]");
        at.script.check(at, !click.handled, "the last click went to " + actual + ", expected none");
        return;
    }
    const auto rectangle = parse_integer(at.arg(0), n, "the rectangle number", 1, 4096);
    bool passed = click.handled && click.rectangle == rectangle;
    std::string expected = "rectangle " + at.arg(0);
    if (at.args.size() == 3) {
        if (at.arg(1) != "returned") throw at.error("usage: expect clicked RECTANGLE|none [returned VALUE]");
        const auto value = parse_integer(at.arg(2), n, "the returned value", -0x80000000LL, 0xFFFFFFFFLL);
        passed = passed && click.returned == static_cast<Word>(value);
        actual += " returning " + std::to_string(click.returned);
        expected += " returning " + at.arg(2);
    } else if (at.args.size() != 1) {
        throw at.error("usage: expect clicked RECTANGLE|none [returned VALUE]");
    }
    at.script.check(at, passed, "the last click went to " + actual + ", expected " + expected);
}

}  // namespace

void add_check_commands(CommandTable& table) {
    table.add({.section = Section::checks,
               .name = "expect element",
               .usage = "N FIELD VALUE [~TOLERANCE]",
               .help = "check an element, numbered depth first from 1. FIELD: kind bitmap x y\n"
                       "flags hidden value angle rotation dx dy icon shown-bitmap text foreground\n"
                       "background highlight font weight width height var1 var2 var3",
               .least = 3,
               .most = 4,
               .run = expect_element});
    table.add({.section = Section::checks,
               .name = "expect tooltip",
               .usage = "X Y TEXT|none",
               .help = "check the tooltip at a point",
               .least = 3,
               .most = 3,
               .run =
                   [](Invocation& at) {
                       const unsigned n = at.number();
                       const std::optional<std::string> text = at.script.require_panel(at).tooltip(
                           parse_coordinate(at.arg(0), n), parse_coordinate(at.arg(1), n));
                       at.script.collect_faults(n);
                       const bool want_none = at.arg(2) == "none";
                       at.script.check(at, want_none ? !text : (text && *text == at.arg(2)),
                                       "tooltip at (" + at.arg(0) + ", " + at.arg(1) + ") is " +
                                           (text ? in_quotes(*text) : "none") + ", expected " +
                                           (want_none ? "none" : in_quotes(at.arg(2))));
                   }});
    table.add({.section = Section::checks,
               .name = "expect cursor",
               .usage = "X Y CURSOR",
               .help = "check the cursor the innermost rectangle at a point declares: none\n"
                       "(-1), uparrow (1), downarrow (2), hand (5) or a number",
               .least = 3,
               .most = 3,
               .run =
                   [](Invocation& at) {
                       const unsigned n = at.number();
                       const std::int32_t x = parse_coordinate(at.arg(0), n), y = parse_coordinate(at.arg(1), n);
                       const std::int32_t expected = parse_cursor(at.arg(2), n);
                       const std::optional<MouseRecord> record = at.script.require_panel(at).rectangle_at(x, y);
                       const std::string actual =
                           record ? "cursor " + std::to_string(record->cursor) + " of rectangle " +
                                        std::to_string(record->index + 1)
                                  : std::string("no rectangle");
                       at.script.check(at, record && record->cursor == expected,
                                       "at (" + at.arg(0) + ", " + at.arg(1) + ") is " + actual + ", expected cursor " +
                                           std::to_string(expected));
                   }});
    table.add({.section = Section::checks,
               .name = "expect clicked",
               .usage = "RECTANGLE|none [returned VALUE]",
               .help = "check the last click: the rectangle (numbered from 1 in the list) and\n"
                       "what its handler returned",
               .least = 1,
               .most = 3,
               .run = expect_clicked});
    table.add({.section = Section::checks,
               .name = "expect key-events",
               .usage = "COUNT",
               .help = "check how many key events the gauge sent",
               .least = 1,
               .most = 1,
               .run =
                   [](Invocation& at) {
                       const auto count = parse_integer(at.arg(0), at.number(), "the count", 0, 1000000000);
                       const std::size_t sent = at.script.require_panel(at).key_events().size();
                       at.script.check(at, sent == static_cast<std::size_t>(count),
                                       std::to_string(sent) + " key events sent, expected " + at.arg(0));
                   }});
    table.add({.section = Section::checks,
               .name = "expect key-event",
               .usage = "INDEX EVENT VALUE",
               .help = "check a key event, numbered from 1 in sending order",
               .least = 3,
               .most = 3,
               .run =
                   [](Invocation& at) {
                       const unsigned n = at.number();
                       const auto index = parse_integer(at.arg(0), n, "the key event index", 1, 1000000000);
                       const auto event = static_cast<Word>(parse_integer(at.arg(1), n, "the event id", 0, 0xFFFFFFFFLL));
                       const auto value = static_cast<Word>(
                           parse_integer(at.arg(2), n, "the event value", -0x80000000LL, 0xFFFFFFFFLL));
                       const auto& events = at.script.require_panel(at).key_events();
                       if (static_cast<std::size_t>(index) > events.size()) {
                           at.script.check(at, false, "key event " + at.arg(0) + " expected, but only " +
                                                          std::to_string(events.size()) + " sent");
                           return;
                       }
                       const KeyEvent& sent = events[static_cast<std::size_t>(index - 1)];
                       at.script.check(at, sent.event_id == event && sent.value == value,
                                       "key event " + at.arg(0) + " is " + std::to_string(sent.event_id) + " value " +
                                           std::to_string(sent.value) + ", expected " + at.arg(1) + " value " +
                                           at.arg(2));
                   }});
    table.add({.section = Section::checks,
               .name = "expect fault",
               .usage = "TEXT",
               .help = "the commands since the last line that was not a fault check caused a\n"
                       "module fault naming TEXT (each fault is taken once)",
               .least = 1,
               .most = 1,
               .run =
                   [](Invocation& at) {
                       at.script.check(at, at.script.take_fault(at.arg(0)),
                                       "no module fault naming " + in_quotes(at.arg(0)));
                   }});
}

}  // namespace host::script

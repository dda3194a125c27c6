#include "host/mouse_input.h"

#include "host/gauge_state.h"
#include "host/layout.h"
#include "host/words.h"

namespace host {

void MouseInput::install(Address list, std::int32_t background_width, std::int32_t background_height) {
    records_ = read_mouse_list(list);
    list_ = list;
    background_width_ = background_width;
    background_height_ = background_height;
}

void MouseInput::remove() {
    list_ = 0;
    records_.clear();
    registered_ = false;
}

Box MouseInput::box_on_gauge(const MouseRecord& record) const {
    Box box{record.x, record.y, record.width, record.height};
    if (record.type == layout::mouse::parent) {
        if (box.width == 0 && box.height == 0) box = {0, 0, background_width_, background_height_};
        return box;
    }
    if (record.parent >= 0) {
        Box parent = box_on_gauge(records_[static_cast<std::size_t>(record.parent)]);
        box.x += parent.x;
        box.y += parent.y;
    }
    return box;
}

ClickResult MouseInput::click(std::int32_t x, std::int32_t y, Word flags) {
    ClickResult result;
    for (const MouseRecord& record : records_) {
        if (record.type != layout::mouse::child || (record.event_flags & flags) == 0) continue;
        if (!box_on_gauge(record).contains(x, y)) continue;
        result.handled = true;
        result.rectangle = static_cast<int>(record.index) + 1;
        if (record.handler == 0) return result;
        click_point_[0] = x;
        click_point_[1] = y;
        const Word arguments[2] = {address_of(click_point_), flags};
        std::optional<CallOutcome> outcome = caller_.call(
            CallName("mouse handler of rectangle ").add(result.rectangle), record.handler, arguments, Returns::word);
        if (outcome) result.returned = outcome->eax;
        return result;
    }
    return result;
}

std::optional<MouseRecord> MouseInput::record_at(std::int32_t x, std::int32_t y) const {
    const MouseRecord* found = nullptr;
    unsigned found_depth = 0;
    for (const MouseRecord& record : records_) {
        if (record.type != layout::mouse::parent && record.type != layout::mouse::child) continue;
        if (!box_on_gauge(record).contains(x, y)) continue;
        unsigned depth = record.type == layout::mouse::child ? 1 : 0;
        for (int p = record.parent; p >= 0; p = records_[static_cast<std::size_t>(p)].parent) ++depth;
        if (found == nullptr || depth > found_depth) {
            found = &record;
            found_depth = depth;
        }
    }
    if (found == nullptr) return std::nullopt;
    return *found;
}

std::optional<std::string> MouseInput::tooltip(std::int32_t x, std::int32_t y) {
    // The innermost parent containing the point whose area has a tooltip.
    const MouseRecord* found = nullptr;
    unsigned found_depth = 0;
    for (const MouseRecord& record : records_) {
        if (record.type != layout::mouse::tooltip || record.parent < 0) continue;
        const MouseRecord& area = records_[static_cast<std::size_t>(record.parent)];
        if (!box_on_gauge(area).contains(x, y)) continue;
        unsigned depth = 0;
        for (int p = area.parent; p >= 0; p = records_[static_cast<std::size_t>(p)].parent) ++depth;
        if (found == nullptr || depth >= found_depth) {
            found = &record;
            found_depth = depth;
        }
    }
    if (found == nullptr) return std::nullopt;
    return format_tooltip(*found);
}

// "%1!s!" to "%9!s!" stand for the texts of argument records 1 to 9; each
// argument callback is called once per tooltip, when its insert appears.
std::string MouseInput::format_tooltip(const MouseRecord& record) {
    const std::string format = Words::text_from(record.tooltip_text, 1024);
    const Word count = record.arguments == 0 ? 0 : record.argument_count;
    std::optional<std::string> texts[9];
    std::string out;
    for (std::size_t n = 0; n < format.size(); ++n) {
        if (format[n] == '%' && n + 4 < format.size() && format[n + 1] >= '1' && format[n + 1] <= '9' &&
            format.compare(n + 2, 3, "!s!") == 0) {
            const unsigned argument = static_cast<unsigned>(format[n + 1] - '1');
            if (argument < count) {
                if (!texts[argument]) {
                    Words argument_record(record.arguments + 4 * layout::tooltip_argument::words * argument);
                    const Address callback = argument_record.word(layout::tooltip_argument::callback);
                    texts[argument] = std::string();
                    if (callback != 0) {
                        const Word arguments[6] = {argument_record.base(), record.address, argument + 1, 0, 0, 0};
                        std::optional<CallOutcome> outcome =
                            caller_.call(CallName("tooltip argument ")
                                             .add(argument + 1)
                                             .add(" of rectangle ")
                                             .add(record.index + 1),
                                         callback, arguments, Returns::word);
                        if (outcome) texts[argument] = Words::text_from(outcome->eax, 1024);
                    }
                }
                out += *texts[argument];
                n += 4;
                continue;
            }
            caller_.warn("tooltip of rectangle " + std::to_string(record.index + 1) + " uses insert %" +
                         format[n + 1] + "!s! but has " + std::to_string(count) + " argument records");
        }
        out += format[n];
    }
    return out;
}

}  // namespace host

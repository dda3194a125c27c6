// Clicks and tooltips through a gauge's mouse rectangle list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/gauge_model.h"
#include "host/module_caller.h"

namespace host {

struct ClickResult {
    bool handled = false;
    int rectangle = 0;  // 1-based number of the child record that took the click
    Word returned = 0;  // what its handler returned
};

struct Box {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    bool contains(std::int32_t px, std::int32_t py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

class MouseInput {
public:
    explicit MouseInput(ModuleCaller& caller) : caller_(caller) {}

    // The list and the size of the gauge background that a parent box of
    // width and height 0 stands for.
    void install(Address list, std::int32_t background_width, std::int32_t background_height);
    void set_registered(bool registered) { registered_ = registered; }
    void remove();

    bool installed() const { return list_ != 0; }
    bool registered() const { return registered_; }
    Address list() const { return list_; }
    const std::vector<MouseRecord>& records() const { return records_; }

    // A parent's box on the gauge, a child's inside its parent.
    Box box_on_gauge(const MouseRecord& record) const;

    // The first child box that contains the point and takes one of `flags`.
    ClickResult click(std::int32_t x, std::int32_t y, Word flags);
    // The innermost record (parent or child) whose box holds the point.
    std::optional<MouseRecord> record_at(std::int32_t x, std::int32_t y) const;
    // The tooltip of the innermost area around the point, inserts filled.
    std::optional<std::string> tooltip(std::int32_t x, std::int32_t y);

private:
    std::string format_tooltip(const MouseRecord& record);

    ModuleCaller& caller_;
    Address list_ = 0;
    std::vector<MouseRecord> records_;
    std::int32_t background_width_ = 0, background_height_ = 0;
    bool registered_ = false;
    std::int32_t click_point_[2] = {0, 0};  // the point handed to handlers
};

}  // namespace host

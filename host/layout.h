// Word offsets of the gauge records, as the host reads them.
#pragma once

#include "host/abi.h"

namespace host::layout {

namespace linkage {
constexpr Word key_value = 0x13;
constexpr unsigned key = 0, module_init = 1, module_deinit = 2, gauge_table = 6;
}  // namespace linkage

namespace import_table {
constexpr Word key_value = 0x0F;
constexpr unsigned key = 0, services = 1;
}  // namespace import_table

namespace header {
constexpr unsigned version = 0, name = 1, element_list = 2, query = 3, install = 4, initialize = 5, update = 6,
                   generate = 7, draw = 8, kill = 9, size_x_mm = 11, mouse_rects = 20, gauge_callback = 21;
}  // namespace header

namespace element {
constexpr unsigned kind = 0, bitmap_id = 1, x = 2, y = 3, previous_x = 4, previous_y = 5, offset_x = 6, offset_y = 7,
                   gauge = 8, previous_element = 9, next_elements = 10, failures = 11, image_flags = 12,
                   special_flags = 13;
constexpr Word hidden_flag = 0x40000000;

constexpr Word static_image = 0, needle = 1, string = 2, icon = 4, sprite = 6;
}  // namespace element

namespace variable {
constexpr unsigned token = 0, host_pointer = 1, host_type = 2, value = 3, previous_value = 5;
constexpr unsigned words = 7;
}  // namespace variable

namespace static_image {
constexpr unsigned image = 15;
}

namespace needle {
constexpr unsigned source = 15, callback_610 = 22, integer_26 = 26, integer_27 = 27, nonlinearity = 28,
                   nonlinearity_count = 29, callback_700 = 56;
}

namespace nonlinearity {
constexpr unsigned x = 0, y = 1, value = 2, angle = 4;
constexpr unsigned words = 6;
}  // namespace nonlinearity

namespace string {
constexpr unsigned source_1 = 15, source_2 = 22, source_3 = 29, callback_610 = 45, buffer = 46, width = 48,
                   height = 49, foreground = 52, background = 53, highlight = 54, font_name = 62,
                   font_name_bytes = 32, font_weight = 70, character_set = 71, draw_text_flags = 72,
                   max_characters = 73, callback_700 = 78;
}

namespace icon {
constexpr unsigned source = 15, bitmap_count = 28, callback = 33;
}

namespace sprite {
// Each block: variable (7 words), callback (1 word), scale (double).
constexpr unsigned x_block = 15, y_block = 25, rotation_block = 35, block_callback = 7, block_scale = 8;
constexpr unsigned texture_scale_x = 45, texture_scale_y = 46, integer_47 = 47, integer_48 = 48;
}  // namespace sprite

namespace failure {
constexpr unsigned key = 0, action = 1, third = 2;
constexpr unsigned words = 3;
}  // namespace failure

namespace mouse {
constexpr unsigned type = 0, x = 1, y = 2, width = 3, height = 4, cursor = 5, help_id = 6, event_flags = 7,
                   key_event = 8, argument_count = 8, handler = 9, tooltip_text = 9, handler_data = 10,
                   arguments = 10;
constexpr unsigned words = 11;
constexpr Word end_of_list = 0, parent = 1, child = 2, end_of_parent = 3, tooltip = 4;

// Event flags of a click, as the panel sends them to a handler. A held left
// button sends left_button once, then repeat after each update until it is
// released.
constexpr Word right_button = 0x80000000, left_button = 0x20000000, repeat = 0x00200000;
}  // namespace mouse

namespace tooltip_argument {
constexpr unsigned callback = 17;
constexpr unsigned words = 18;
}  // namespace tooltip_argument

// Record lengths, for reports and for checks that a module's lists stay sane.
constexpr unsigned record_words(Word kind, Word version) {
    const bool v700 = version == 700;
    switch (kind) {
        case element::static_image: return v700 ? 24 : 20;
        case element::needle: return v700 ? 59 : 56;
        case element::string: return v700 ? 79 : 78;
        case element::icon: return 34;
        case element::sprite: return 80;
        default: return 0;
    }
}

}  // namespace host::layout

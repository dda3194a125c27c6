// The host's word offsets (host/layout.h) and the frame's records
// (frame/gauge_records.h) are two independent readings of one layout: the
// host reads a module's records by word offset and never through the frame's
// structs. This file ties the two together, field by field. Each row below is
// checked when this file compiles: a disagreement stops the build with the
// host's name and the frame's field, and the compiler's note gives the frame's
// byte offset, then the host's (four times its word). The test at the end
// checks that the table names every constant host/layout.h declares, so a
// word added there is compared too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frame/gauge_records.h"
#include "host/layout.h"

namespace {

namespace layout = host::layout;

// The member `field` of `record`, for its size without an object.
#define FRAME_MEMBER(record, field) std::declval<record&>().field

// Word `name` of host/layout.h is where the frame's `record` has `field`.
#define WORD_AT(name, record, field)                                                              \
    [] {                                                                                          \
        static_assert(offsetof(record, field) == 4 * (layout::name),                              \
                      "host::layout::" #name " disagrees with the frame's " #record "::" #field); \
        return "host::layout::" #name;                                                            \
    }()

// A record length in words, or a member's length in bytes, of host/layout.h
// is the size of the frame's record or member.
#define WORDS_OF(name, record)                                                                      \
    [] {                                                                                            \
        static_assert(sizeof(record) == 4 * (layout::name),                                         \
                      "host::layout::" #name " disagrees with the length of the frame's " #record); \
        return "host::layout::" #name;                                                              \
    }()
#define BYTES_OF(name, record, field)                                                                         \
    [] {                                                                                                      \
        static_assert(sizeof(FRAME_MEMBER(record, field)) == (layout::name),                                  \
                      "host::layout::" #name " disagrees with the size of the frame's " #record "::" #field); \
        return "host::layout::" #name;                                                                        \
    }()

// The record length host::layout::record_words gives a kind in a version.
#define RECORD_WORDS(kind, version, record)                                                       \
    [] {                                                                                          \
        static_assert(sizeof(record) == 4 * layout::record_words(layout::element::kind, version), \
                      "host::layout::record_words(element::" #kind ", " #version                  \
                      ") disagrees with the length of the frame's " #record);                     \
        return "host::layout::record_words(element::" #kind ", " #version ")";                    \
    }()

// A value of host/layout.h (a kind, a type, a flag) is the frame's constant.
#define SAME_VALUE(name, frame_constant)                                                      \
    [] {                                                                                      \
        static_assert(static_cast<host::Word>(frame_constant) == (layout::name),              \
                      "host::layout::" #name " disagrees with the frame's " #frame_constant); \
        return "host::layout::" #name;                                                        \
    }()

// Every row names what it compared.
constexpr const char* compared[] = {
    WORD_AT(linkage::key, LinkageRecord, key),
    WORD_AT(linkage::module_init, LinkageRecord, module_init),
    WORD_AT(linkage::module_deinit, LinkageRecord, module_deinit),
    WORD_AT(linkage::gauge_table, LinkageRecord, gauge_table),

    WORD_AT(import_table::key, ImportTableRecord, key),
    WORD_AT(import_table::services, ImportTableRecord, services),

    WORD_AT(header::version, GaugeHeader, version),
    WORD_AT(header::name, GaugeHeader, name),
    WORD_AT(header::element_list, GaugeHeader, element_list),
    WORD_AT(header::query, GaugeHeader, query),
    WORD_AT(header::install, GaugeHeader, install),
    WORD_AT(header::initialize, GaugeHeader, initialize),
    WORD_AT(header::update, GaugeHeader, update),
    WORD_AT(header::generate, GaugeHeader, generate),
    WORD_AT(header::draw, GaugeHeader, draw),
    WORD_AT(header::kill, GaugeHeader, kill),
    WORD_AT(header::size_x_mm, GaugeHeader, size_x_mm),
    WORD_AT(header::mouse_rects, GaugeHeader, mouse_rects),
    WORD_AT(header::gauge_callback, GaugeHeader, gauge_callback),

    WORD_AT(element::kind, ElementHeader, kind),
    WORD_AT(element::bitmap_id, ElementHeader, bitmap_id),
    WORD_AT(element::x, ElementHeader, x),
    WORD_AT(element::y, ElementHeader, y),
    WORD_AT(element::previous_x, ElementHeader, host_previous_x),
    WORD_AT(element::previous_y, ElementHeader, host_previous_y),
    WORD_AT(element::offset_x, ElementHeader, offset_x),
    WORD_AT(element::offset_y, ElementHeader, offset_y),
    WORD_AT(element::gauge, ElementHeader, gauge),
    WORD_AT(element::previous_element, ElementHeader, host_previous_element),
    WORD_AT(element::next_elements, ElementHeader, next_elements),
    WORD_AT(element::failures, ElementHeader, failures),
    WORD_AT(element::image_flags, ElementHeader, image_flags),
    WORD_AT(element::special_flags, ElementHeader, special_flags),
    SAME_VALUE(element::hidden_flag, image_hidden),
    SAME_VALUE(element::static_image, element_static_image),
    SAME_VALUE(element::needle, element_needle),
    SAME_VALUE(element::string, element_string),
    SAME_VALUE(element::icon, element_icon),
    SAME_VALUE(element::sprite, element_sprite),

    WORD_AT(variable::token, ModuleVariable, token),
    WORD_AT(variable::host_pointer, ModuleVariable, host_pointer),
    WORD_AT(variable::host_type, ModuleVariable, host_type),
    WORD_AT(variable::value, ModuleVariable, value),
    WORD_AT(variable::previous_value, ModuleVariable, host_previous_value),
    WORDS_OF(variable::words, ModuleVariable),

    WORD_AT(static_image::image, v610::StaticImageElement, host_image),
    WORD_AT(static_image::image, v700::StaticImageElement, host_image),
    RECORD_WORDS(static_image, 610, v610::StaticImageElement),
    RECORD_WORDS(static_image, 700, v700::StaticImageElement),

    WORD_AT(needle::source, v610::NeedleElement, needle.source),
    WORD_AT(needle::source, v700::NeedleElement, needle.source),
    WORD_AT(needle::callback_610, v610::NeedleElement, needle.callback),
    WORD_AT(needle::integer_26, v610::NeedleElement, needle.host_integer_26),
    WORD_AT(needle::integer_27, v610::NeedleElement, needle.host_integer_27),
    WORD_AT(needle::nonlinearity, v700::NeedleElement, needle.nonlinearity),
    WORD_AT(needle::nonlinearity_count, v700::NeedleElement, needle.nonlinearity_count),
    WORD_AT(needle::callback_700, v700::NeedleElement, callback),
    RECORD_WORDS(needle, 610, v610::NeedleElement),
    RECORD_WORDS(needle, 700, v700::NeedleElement),

    WORD_AT(nonlinearity::x, NonlinearityEntry, x),
    WORD_AT(nonlinearity::y, NonlinearityEntry, y),
    WORD_AT(nonlinearity::value, NonlinearityEntry, value),
    WORD_AT(nonlinearity::angle, NonlinearityEntry, host_angle),
    WORDS_OF(nonlinearity::words, NonlinearityEntry),

    WORD_AT(string::source_1, v610::StringElement, text.source[0]),
    WORD_AT(string::source_2, v610::StringElement, text.source[1]),
    WORD_AT(string::source_3, v610::StringElement, text.source[2]),
    WORD_AT(string::source_1, v700::StringElement, text.source[0]),
    WORD_AT(string::source_2, v700::StringElement, text.source[1]),
    WORD_AT(string::source_3, v700::StringElement, text.source[2]),
    WORD_AT(string::callback_610, v610::StringElement, text.callback),
    WORD_AT(string::buffer, v610::StringElement, text.host_string_buffer),
    WORD_AT(string::width, v610::StringElement, text.width),
    WORD_AT(string::height, v610::StringElement, text.height),
    WORD_AT(string::foreground, v610::StringElement, text.foreground),
    WORD_AT(string::background, v610::StringElement, text.background),
    WORD_AT(string::highlight, v610::StringElement, text.highlight),
    WORD_AT(string::font_name, v610::StringElement, text.font_name),
    BYTES_OF(string::font_name_bytes, v610::StringElement, text.font_name),
    WORD_AT(string::font_weight, v610::StringElement, text.font_weight),
    WORD_AT(string::character_set, v610::StringElement, text.character_set),
    WORD_AT(string::draw_text_flags, v610::StringElement, text.draw_text_flags),
    WORD_AT(string::max_characters, v610::StringElement, text.max_characters),
    WORD_AT(string::buffer, v700::StringElement, text.host_string_buffer),
    WORD_AT(string::font_name, v700::StringElement, text.font_name),
    WORD_AT(string::max_characters, v700::StringElement, text.max_characters),
    WORD_AT(string::callback_700, v700::StringElement, callback),
    RECORD_WORDS(string, 610, v610::StringElement),
    RECORD_WORDS(string, 700, v700::StringElement),

    WORD_AT(icon::source, v700::IconElement, source),
    WORD_AT(icon::bitmap_count, v700::IconElement, bitmap_count),
    WORD_AT(icon::callback, v700::IconElement, callback),
    RECORD_WORDS(icon, 700, v700::IconElement),

    WORD_AT(sprite::x_block, v610::SpriteElement, x_block),
    WORD_AT(sprite::y_block, v610::SpriteElement, y_block),
    WORD_AT(sprite::rotation_block, v610::SpriteElement, rotation_block),
    WORD_AT(sprite::block_callback, SpriteBlock, callback),
    WORD_AT(sprite::block_scale, SpriteBlock, scale),
    WORD_AT(sprite::texture_scale_x, v610::SpriteElement, texture_scale_x),
    WORD_AT(sprite::texture_scale_y, v610::SpriteElement, texture_scale_y),
    WORD_AT(sprite::integer_47, v610::SpriteElement, host_integer_47),
    WORD_AT(sprite::integer_48, v610::SpriteElement, host_integer_48),
    RECORD_WORDS(sprite, 610, v610::SpriteElement),

    WORD_AT(failure::key, FailureRecord, key),
    WORD_AT(failure::action, FailureRecord, action),
    WORD_AT(failure::third, FailureRecord, reserved),
    WORDS_OF(failure::words, FailureRecord),

    WORD_AT(mouse::type, MouseRect, type),
    WORD_AT(mouse::x, MouseRect, x),
    WORD_AT(mouse::y, MouseRect, y),
    WORD_AT(mouse::width, MouseRect, width),
    WORD_AT(mouse::height, MouseRect, height),
    WORD_AT(mouse::cursor, MouseRect, cursor),
    WORD_AT(mouse::help_id, MouseRect, help_id),
    WORD_AT(mouse::event_flags, MouseRect, event_flags),
    WORD_AT(mouse::key_event, MouseRect, key_event),
    WORD_AT(mouse::argument_count, MouseRect, argument_count),
    WORD_AT(mouse::handler, MouseRect, handler),
    WORD_AT(mouse::tooltip_text, MouseRect, tooltip_text),
    WORD_AT(mouse::handler_data, MouseRect, handler_data),
    WORD_AT(mouse::arguments, MouseRect, arguments),
    WORDS_OF(mouse::words, MouseRect),
    SAME_VALUE(mouse::end_of_list, mouse_end_of_list),
    SAME_VALUE(mouse::parent, mouse_parent),
    SAME_VALUE(mouse::child, mouse_child),
    SAME_VALUE(mouse::end_of_parent, mouse_end_of_parent),
    SAME_VALUE(mouse::tooltip, mouse_tooltip),
    SAME_VALUE(mouse::right_button, mouse_right_single),
    SAME_VALUE(mouse::left_button, mouse_left_single),
    SAME_VALUE(mouse::repeat, mouse_down_repeat),

    WORD_AT(tooltip_argument::callback, TooltipArgument, callback),
    WORDS_OF(tooltip_argument::words, TooltipArgument),
};

// Constants of host/layout.h the frame has no name for: it writes the key
// words as literals where it defines Linkage and ImportTable, and the host's
// check of them is tested with a module whose key is wrong.
const char* const not_in_the_frame[] = {
    "host::layout::linkage::key_value",
    "host::layout::import_table::key_value",
};

// The qualified name of every constant host/layout.h declares with
// `constexpr unsigned` or `constexpr Word`, in the order it declares them.
std::vector<std::string> constants_declared_in(const std::string& source) {
    std::vector<std::string> names;
    std::vector<std::string> scopes;  // one entry per open brace; "" for a brace that opens no namespace
    std::string pending_namespace;
    for (std::size_t n = 0; n < source.size();) {
        if (source.compare(n, 2, "//") == 0) {
            n = source.find('\n', n);
            if (n == std::string::npos) break;
            continue;
        }
        if (source[n] == '{') {
            scopes.push_back(pending_namespace);
            pending_namespace.clear();
            ++n;
            continue;
        }
        if (source[n] == '}') {
            if (!scopes.empty()) scopes.pop_back();
            ++n;
            continue;
        }
        const bool word_start = n == 0 || !(std::isalnum(static_cast<unsigned char>(source[n - 1])) ||
                                            source[n - 1] == '_' || source[n - 1] == ':');
        if (word_start && source.compare(n, 10, "namespace ") == 0) {
            const std::size_t end = source.find_first_of(" {", n + 10);
            pending_namespace = source.substr(n + 10, end - (n + 10));
            n = end;
            continue;
        }
        for (const char* type : {"constexpr unsigned ", "constexpr Word "}) {
            const std::size_t length = std::char_traits<char>::length(type);
            if (!word_start || source.compare(n, length, type) != 0) continue;
            const std::size_t end = source.find_first_of(";(", n);
            if (end == std::string::npos || source[end] == '(') break;  // a function, not constants
            std::string prefix;
            for (const std::string& scope : scopes)
                if (!scope.empty()) prefix += scope + "::";
            std::istringstream declarators(source.substr(n + length, end - (n + length)));
            for (std::string declarator; std::getline(declarators, declarator, ',');) {
                std::istringstream words(declarator);
                std::string name;
                words >> name;
                names.push_back(prefix + name);
            }
            n = end;
            break;
        }
        ++n;
    }
    return names;
}

TEST(LayoutAgreement, EveryConstantOfTheHostsLayoutIsComparedWithTheFrame) {
    const std::filesystem::path layout_header =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "layout.h";
    std::ifstream file(layout_header);
    ASSERT_TRUE(file) << "cannot read " << layout_header;
    std::ostringstream text;
    text << file.rdbuf();
    const std::vector<std::string> declared = constants_declared_in(text.str());
    // The file's namespaces are read right: its first constant and its record lengths.
    ASSERT_FALSE(declared.empty());
    EXPECT_EQ(declared.front(), "host::layout::linkage::key_value");
    EXPECT_NE(std::find(declared.begin(), declared.end(), "host::layout::mouse::words"), declared.end());

    std::set<std::string> covered(std::begin(compared), std::end(compared));
    covered.insert(std::begin(not_in_the_frame), std::end(not_in_the_frame));
    for (const std::string& name : declared)
        EXPECT_EQ(covered.count(name), 1u)
            << name << " is declared in host/layout.h but not compared with the frame's records: "
            << "add its row to this file's table";
}

}  // namespace

// The records with which a module declares its gauge to the panel host.
//
// These records are an interface: the host reads them word by word, so their
// layout is a file format. Every field is one 32-bit little-endian word unless
// stated, word n sits at byte offset 4n, doubles take two words and may start
// on any word (packed to 4 bytes, no gaps), pointers are 32-bit. Fields called
// host_* are declared 0 and belong to the host, which writes into them: the
// records are writable data and must never be const.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/calling_convention.h"

using GaugeError = std::uint32_t;  // what host services and gauge routines return; 0 is success

struct GaugeHeader;
struct ElementHeader;
struct ModuleVariable;
struct MouseRect;

// Element kinds (ElementHeader::kind).
enum ElementKind : std::uint32_t {
    element_static_image = 0,
    element_needle = 1,
    element_string = 2,
    element_icon = 4,
    element_sprite = 6,
};

// Image flags (ElementHeader::image_flags). Bits 0-3 and 14 are passed on to the
// host unchanged; bit 30 hides an element (its callback still runs and the
// elements drawn over it still show).
enum ImageFlags : std::uint32_t {
    image_flag_bit0 = 0x1,
    image_flag_bit1 = 0x2,
    image_flag_bit2 = 0x4,
    image_flag_bit3 = 0x8,
    image_flag_bit14 = 0x4000,
    image_hidden = 0x40000000,
};

// Mouse rectangle record types (MouseRect::type).
enum MouseRectType : std::uint32_t {
    mouse_end_of_list = 0,
    mouse_parent = 1,
    mouse_child = 2,
    mouse_end_of_parent = 3,
    mouse_tooltip = 4,
};

enum MouseCursor : std::int32_t {
    cursor_none = -1,
    cursor_up_arrow = 1,
    cursor_down_arrow = 2,
    cursor_hand = 5,
};

enum MouseEventFlags : std::uint32_t {
    mouse_left_single = 0x20000000,
    mouse_right_single = 0x80000000,
    mouse_down_repeat = 0x00200000,
};

// Gauge callback messages (version 700 headers).
enum GaugeMessage : std::int32_t {
    panel_service_pre_install = 2,  // extra word: the module's instance handle
    panel_service_pre_update = 6,
    panel_service_pre_kill = 12,
};

// Routine and callback signatures, all stdcall.
using GaugeRoutine = GaugeError(GAUGE_CALL*)();
using GaugeRoutineWithWord = GaugeError(GAUGE_CALL*)(std::uint32_t word);
using NeedleCallback = double(GAUGE_CALL*)(ModuleVariable* source);           // version 610
using SpriteBlockCallback = double(GAUGE_CALL*)(ModuleVariable* block);       // version 610
using StringCallback = double(GAUGE_CALL*)(double first_source_value);       // version 610
using ElementCallback = double(GAUGE_CALL*)(ElementHeader* element);         // version 700
using MouseHandler = std::uint32_t(GAUGE_CALL*)(void* point, std::uint32_t event_flags);
using TooltipArgumentCallback = const char*(GAUGE_CALL*)(std::uint32_t, std::uint32_t, std::uint32_t,
                                                         std::uint32_t, std::uint32_t, std::uint32_t);
using GaugeCallback = void(GAUGE_CALL*)(GaugeHeader* gauge, std::int32_t message, std::uint32_t extra);
using ModuleRoutine = void(GAUGE_CALL*)();

#pragma pack(push, 4)

struct ModuleVariable {
    std::int32_t token;        // 0: names no host variable; the module may keep its own value here
    void* host_pointer;
    std::uint32_t host_type;
    double value;
    double host_previous_value;
};

struct FailureRecord {
    std::uint32_t key;  // 0 ends a list, whatever the other words hold
    std::uint32_t action;
    std::uint32_t reserved;
};

struct NonlinearityEntry {
    std::int32_t x, y;  // gauge pixels
    double value;
    double host_angle;
};

struct ElementHeader {
    std::uint32_t kind;
    std::int32_t bitmap_id;  // -1 for strings
    std::int32_t x, y;
    std::int32_t host_previous_x, host_previous_y;
    std::int32_t offset_x, offset_y;  // needle pivot inside its bitmap; sprite texture centre on the gauge
    GaugeHeader* gauge;
    ElementHeader* host_previous_element;
    ElementHeader** next_elements;  // null-terminated, or null
    FailureRecord* failures;        // ended by a record with key 0, or null
    std::uint32_t image_flags;
    std::uint32_t special_flags;
    std::uint32_t reserved;
};

// Words 15 to 55 of a needle, the same in both header versions. Version 700
// needles leave the callback, word 22, and the integers of words 26 and 27 at 0.
struct NeedleBody {
    ModuleVariable source;
    NeedleCallback callback;
    std::uint32_t host_23_25[3];
    std::int32_t host_integer_26, host_integer_27;
    NonlinearityEntry* nonlinearity;  // version 700
    std::uint32_t nonlinearity_count;
    std::uint32_t host_30_55[26];
};

// Words 15 to 77 of a string, the same in both header versions.
struct StringBody {
    ModuleVariable source[3];
    std::uint32_t host_36_44[9];
    StringCallback callback;  // version 610; 0 in version 700
    char* host_string_buffer;  // the host stores its text buffer here before each callback
    std::uint32_t host_47;
    std::int32_t width, height;
    std::uint32_t host_50_51[2];
    std::uint32_t foreground, background, highlight;  // 0x00BBGGRR
    std::uint32_t host_55_61[7];
    char font_name[32];
    std::uint32_t font_weight;
    std::uint32_t character_set;
    std::uint32_t draw_text_flags;
    std::uint32_t max_characters;
    std::uint32_t host_74_77[4];
};

struct SpriteBlock {
    ModuleVariable variable;
    SpriteBlockCallback callback;
    double scale;
};

namespace v610 {

struct StaticImageElement {
    ElementHeader header;
    void* host_image;  // host image record; +4 bytes holds the bitmap's size
    std::uint32_t host_16_19[4];
};

struct NeedleElement {
    ElementHeader header;
    NeedleBody needle;
};

struct StringElement {
    ElementHeader header;
    StringBody text;
};

struct SpriteElement {
    ElementHeader header;
    SpriteBlock x_block, y_block, rotation_block;
    float texture_scale_x, texture_scale_y;
    std::int32_t host_integer_47, host_integer_48;
    std::uint32_t host_49_79[31];
};

}  // namespace v610

namespace v700 {

struct StaticImageElement {
    ElementHeader header;
    void* host_image;
    std::uint32_t host_16_23[8];
};

struct NeedleElement {
    ElementHeader header;
    NeedleBody needle;
    ElementCallback callback;
    std::uint32_t host_57_58[2];
};

struct StringElement {
    ElementHeader header;
    StringBody text;
    ElementCallback callback;
};

struct IconElement {
    ElementHeader header;
    ModuleVariable source;
    std::uint32_t host_22_27[6];
    std::uint32_t bitmap_count;
    std::uint32_t host_29_32[4];
    ElementCallback callback;  // returns the index of the bitmap to show; may be null
};

}  // namespace v700

struct MouseRect {
    std::uint32_t type;
    std::int32_t x, y, width, height;  // parent: on the gauge; child: inside its parent
    std::int32_t cursor;
    std::uint32_t help_id;
    std::uint32_t event_flags;
    union {
        std::uint32_t key_event;       // parent, child
        std::uint32_t argument_count;  // tooltip
    };
    union {
        MouseHandler handler;       // child
        const char* tooltip_text;  // tooltip: format with inserts %1!s! to %9!s!
    };
    union {
        std::uint32_t handler_data;
        struct TooltipArgument* arguments;  // tooltip: first argument record, or null
    };
};

struct TooltipArgument {
    std::uint32_t reserved[17];
    TooltipArgumentCallback callback;
};

// Version 610 header: 22 words.
struct GaugeHeader {
    std::uint32_t version;  // 610 or 700
    const char* name;
    ElementHeader** element_list;  // null-terminated
    GaugeRoutine query;
    GaugeRoutineWithWord install;
    GaugeRoutine initialize;
    GaugeRoutine update;
    GaugeRoutineWithWord generate;
    GaugeRoutine draw;
    GaugeRoutine kill;
    std::uint32_t reserved_10;
    std::uint32_t size_x_mm;
    std::uint32_t host_12_19[8];
    MouseRect* mouse_rects;        // version 700
    GaugeCallback gauge_callback;  // version 700
};

// Version 700 header: words 0 to 28.
struct GaugeHeader700 {
    GaugeHeader header;
    std::uint32_t host_22_28[7];
};

// The module's two exports.
struct LinkageRecord {
    std::uint32_t key;  // 0x13
    ModuleRoutine module_init;
    ModuleRoutine module_deinit;
    std::uint32_t reserved[3];
    GaugeHeader* gauge_table[2];  // the module's gauge, then null
};

struct HostServices;

struct ImportTableRecord {
    std::uint32_t key;        // 0x0F
    HostServices* services;   // written by the host before it calls any routine
    std::uint32_t reserved;
    void* end;
};

#pragma pack(pop)

// Every word at the offset the host reads it from.
#define FRAME_WORD(record, field, word) \
    static_assert(offsetof(record, field) == 4 * (word), #record "::" #field " must be word " #word)
#define FRAME_WORDS(record, count) \
    static_assert(sizeof(record) == 4 * (count), #record " must be " #count " words long")

FRAME_WORDS(ModuleVariable, 7);
FRAME_WORD(ModuleVariable, token, 0);
FRAME_WORD(ModuleVariable, host_pointer, 1);
FRAME_WORD(ModuleVariable, host_type, 2);
FRAME_WORD(ModuleVariable, value, 3);
FRAME_WORD(ModuleVariable, host_previous_value, 5);

FRAME_WORDS(FailureRecord, 3);
FRAME_WORD(FailureRecord, action, 1);

FRAME_WORDS(NonlinearityEntry, 6);
FRAME_WORD(NonlinearityEntry, y, 1);
FRAME_WORD(NonlinearityEntry, value, 2);
FRAME_WORD(NonlinearityEntry, host_angle, 4);

FRAME_WORDS(ElementHeader, 15);
FRAME_WORD(ElementHeader, bitmap_id, 1);
FRAME_WORD(ElementHeader, x, 2);
FRAME_WORD(ElementHeader, y, 3);
FRAME_WORD(ElementHeader, host_previous_x, 4);
FRAME_WORD(ElementHeader, offset_x, 6);
FRAME_WORD(ElementHeader, offset_y, 7);
FRAME_WORD(ElementHeader, gauge, 8);
FRAME_WORD(ElementHeader, host_previous_element, 9);
FRAME_WORD(ElementHeader, next_elements, 10);
FRAME_WORD(ElementHeader, failures, 11);
FRAME_WORD(ElementHeader, image_flags, 12);
FRAME_WORD(ElementHeader, special_flags, 13);
FRAME_WORD(ElementHeader, reserved, 14);

FRAME_WORDS(v610::StaticImageElement, 20);
FRAME_WORD(v610::StaticImageElement, host_image, 15);
FRAME_WORDS(v700::StaticImageElement, 24);
FRAME_WORD(v700::StaticImageElement, host_image, 15);

FRAME_WORDS(v610::NeedleElement, 56);
FRAME_WORD(v610::NeedleElement, needle.source, 15);
FRAME_WORD(v610::NeedleElement, needle.callback, 22);
FRAME_WORD(v610::NeedleElement, needle.host_integer_26, 26);
FRAME_WORD(v610::NeedleElement, needle.host_integer_27, 27);
FRAME_WORD(v610::NeedleElement, needle.nonlinearity, 28);
FRAME_WORD(v610::NeedleElement, needle.nonlinearity_count, 29);
FRAME_WORDS(v700::NeedleElement, 59);
FRAME_WORD(v700::NeedleElement, needle.nonlinearity, 28);
FRAME_WORD(v700::NeedleElement, callback, 56);

FRAME_WORDS(v610::StringElement, 78);
FRAME_WORD(v610::StringElement, text.source[0], 15);
FRAME_WORD(v610::StringElement, text.source[1], 22);
FRAME_WORD(v610::StringElement, text.source[2], 29);
FRAME_WORD(v610::StringElement, text.callback, 45);
FRAME_WORD(v610::StringElement, text.host_string_buffer, 46);
FRAME_WORD(v610::StringElement, text.width, 48);
FRAME_WORD(v610::StringElement, text.height, 49);
FRAME_WORD(v610::StringElement, text.foreground, 52);
FRAME_WORD(v610::StringElement, text.background, 53);
FRAME_WORD(v610::StringElement, text.highlight, 54);
FRAME_WORD(v610::StringElement, text.font_name, 62);
FRAME_WORD(v610::StringElement, text.font_weight, 70);
FRAME_WORD(v610::StringElement, text.character_set, 71);
FRAME_WORD(v610::StringElement, text.draw_text_flags, 72);
FRAME_WORD(v610::StringElement, text.max_characters, 73);
FRAME_WORDS(v700::StringElement, 79);
FRAME_WORD(v700::StringElement, callback, 78);

FRAME_WORDS(v700::IconElement, 34);
FRAME_WORD(v700::IconElement, source, 15);
FRAME_WORD(v700::IconElement, bitmap_count, 28);
FRAME_WORD(v700::IconElement, callback, 33);

FRAME_WORDS(v610::SpriteElement, 80);
FRAME_WORD(v610::SpriteElement, x_block.variable, 15);
FRAME_WORD(v610::SpriteElement, x_block.callback, 22);
FRAME_WORD(v610::SpriteElement, x_block.scale, 23);
FRAME_WORD(v610::SpriteElement, y_block.variable, 25);
FRAME_WORD(v610::SpriteElement, y_block.callback, 32);
FRAME_WORD(v610::SpriteElement, y_block.scale, 33);
FRAME_WORD(v610::SpriteElement, rotation_block.variable, 35);
FRAME_WORD(v610::SpriteElement, rotation_block.callback, 42);
FRAME_WORD(v610::SpriteElement, rotation_block.scale, 43);
FRAME_WORD(v610::SpriteElement, texture_scale_x, 45);
FRAME_WORD(v610::SpriteElement, texture_scale_y, 46);
FRAME_WORD(v610::SpriteElement, host_integer_47, 47);
FRAME_WORD(v610::SpriteElement, host_integer_48, 48);

FRAME_WORDS(MouseRect, 11);
FRAME_WORD(MouseRect, x, 1);
FRAME_WORD(MouseRect, height, 4);
FRAME_WORD(MouseRect, cursor, 5);
FRAME_WORD(MouseRect, help_id, 6);
FRAME_WORD(MouseRect, event_flags, 7);
FRAME_WORD(MouseRect, argument_count, 8);
FRAME_WORD(MouseRect, handler, 9);
FRAME_WORD(MouseRect, tooltip_text, 9);
FRAME_WORD(MouseRect, arguments, 10);

FRAME_WORDS(TooltipArgument, 18);
FRAME_WORD(TooltipArgument, callback, 17);

FRAME_WORDS(GaugeHeader, 22);
FRAME_WORD(GaugeHeader, name, 1);
FRAME_WORD(GaugeHeader, element_list, 2);
FRAME_WORD(GaugeHeader, query, 3);
FRAME_WORD(GaugeHeader, install, 4);
FRAME_WORD(GaugeHeader, initialize, 5);
FRAME_WORD(GaugeHeader, update, 6);
FRAME_WORD(GaugeHeader, generate, 7);
FRAME_WORD(GaugeHeader, draw, 8);
FRAME_WORD(GaugeHeader, kill, 9);
FRAME_WORD(GaugeHeader, reserved_10, 10);
FRAME_WORD(GaugeHeader, size_x_mm, 11);
FRAME_WORD(GaugeHeader, host_12_19, 12);
FRAME_WORD(GaugeHeader, mouse_rects, 20);
FRAME_WORD(GaugeHeader, gauge_callback, 21);
FRAME_WORDS(GaugeHeader700, 29);

FRAME_WORDS(LinkageRecord, 8);
FRAME_WORD(LinkageRecord, module_init, 1);
FRAME_WORD(LinkageRecord, module_deinit, 2);
FRAME_WORD(LinkageRecord, gauge_table, 6);
FRAME_WORDS(ImportTableRecord, 4);
FRAME_WORD(ImportTableRecord, services, 1);

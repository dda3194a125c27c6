// A version 700 test gauge whose records break the host contract in one way
// chosen at build time (RECORD_FAULT, one of the record_fault_* numbers
// below), for the host's checks of what it writes and reads:
//   record_fault_none              every record as it should be
//   record_fault_const_string      the string element declared const, so it lies in read-only memory
//   record_fault_long_count        the needle's count says 5 entries, its table has 3
//   record_fault_huge_count        the needle's count says 100000 entries
//   record_fault_unreadable_table  the needle's table pointer leads into the unmapped first page
//   record_fault_string_overrun    the string callback writes 20 bytes past the buffer's end
#include <cstring>

#include "frame/gauge_routines.h"

#define record_fault_none 0
#define record_fault_const_string 1
#define record_fault_long_count 2
#define record_fault_huge_count 3
#define record_fault_unreadable_table 4
#define record_fault_string_overrun 5

#ifndef RECORD_FAULT
#define RECORD_FAULT record_fault_none
#endif

extern GaugeHeader700 records;

double GAUGE_CALL label_text_value(ElementHeader* element);
double GAUGE_CALL dial_value(ElementHeader* element);

#if RECORD_FAULT == record_fault_const_string
#define LABEL_QUALIFIER const
#else
#define LABEL_QUALIFIER
#endif

extern LABEL_QUALIFIER v700::StringElement label;
extern v700::NeedleElement dial;

constinit ElementHeader* background_next[] = {const_cast<ElementHeader*>(&label.header), &dial.header, nullptr};

constinit v700::StaticImageElement background = {
    .header = {.kind = element_static_image, .bitmap_id = 100, .gauge = &records.header,
               .next_elements = background_next},
};

constinit LABEL_QUALIFIER v700::StringElement label = {
    .header = {.kind = element_string, .bitmap_id = -1, .x = 10, .y = 10, .gauge = &records.header},
    .text = {.width = 60, .height = 20, .foreground = 0xFFFFFF, .font_name = "Courier New", .font_weight = 400,
             .character_set = 1, .draw_text_flags = 0x25, .max_characters = 12},
    .callback = label_text_value,
};

// Three entries: value 0 points right of the needle, 10 down, 20 left. What
// follows them is part of the same record, so a count past the table reads
// these zeroed entries, whose values go back to 0.
struct DialTable {
    NonlinearityEntry entries[3];
    NonlinearityEntry after[2];
};
constinit DialTable dial_table = {
    .entries = {{.x = 100, .y = 50, .value = 0.0}, {.x = 50, .y = 100, .value = 10.0}, {.x = 0, .y = 50, .value = 20.0}},
};

#if RECORD_FAULT == record_fault_long_count
constexpr std::uint32_t dial_count = 5;
#elif RECORD_FAULT == record_fault_huge_count
constexpr std::uint32_t dial_count = 100000;
#else
constexpr std::uint32_t dial_count = 3;
#endif

constinit v700::NeedleElement dial = {
    .header = {.kind = element_needle, .bitmap_id = 101, .x = 50, .y = 50, .gauge = &records.header},
    .needle = {.source = {.token = 501}, .nonlinearity = dial_table.entries, .nonlinearity_count = dial_count},
    .callback = dial_value,
};

#if RECORD_FAULT == record_fault_unreadable_table
// No constant expression makes a pointer from a number, so the table pointer
// is set when the module is loaded, before the host reads the records.
struct UnreadableTable {
    UnreadableTable() { dial.needle.nonlinearity = reinterpret_cast<NonlinearityEntry*>(std::uintptr_t{16}); }
};
UnreadableTable unreadable_table;
#endif

constinit ElementHeader* records_elements[] = {&background.header, nullptr};

constinit MouseRect records_mouse_rects[] = {
    {.type = mouse_parent, .cursor = cursor_none},
    {.type = mouse_end_of_parent, .cursor = cursor_none},
    {.type = mouse_end_of_list, .cursor = cursor_none},
};

void GAUGE_CALL records_callback(GaugeHeader*, std::int32_t, std::uint32_t) {}

using records_routines = frame::Routines700<records>;
constinit GaugeHeader700 records = frame::gauge_header_700<records_routines>("records", records_elements, 50,
                                                                              records_mouse_rects, records_callback);

extern "C" {
constinit LinkageRecord Linkage = frame::module_linkage(&records.header);
}

double GAUGE_CALL label_text_value(ElementHeader* element) {
    auto* text = reinterpret_cast<v700::StringElement*>(element);
    char* buffer = text->text.host_string_buffer;
    const std::size_t room = text->text.max_characters + 1;
#if RECORD_FAULT == record_fault_string_overrun
    std::memset(buffer, 'x', room + 20);
#else
    std::memset(buffer, 0, room);
    std::memcpy(buffer, "fine", 4);
#endif
    return static_cast<double>(room);
}

double GAUGE_CALL dial_value(ElementHeader* element) {
    return reinterpret_cast<v700::NeedleElement*>(element)->needle.source.value;
}

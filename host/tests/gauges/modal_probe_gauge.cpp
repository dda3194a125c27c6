// A version 700 test gauge that opens modal windows from its mouse handlers:
// area 1 asks a yes/no question in a message box, area 2 asks for a file
// with the open-file dialog. Two strings show what each window returned.
#include <cstdio>

#include "frame/gauge_routines.h"
#include "platform/windows_api.h"

extern GaugeHeader700 modal_probe;

double GAUGE_CALL question_text_value(ElementHeader* element);
double GAUGE_CALL file_text_value(ElementHeader* element);
std::uint32_t GAUGE_CALL question_click(void*, std::uint32_t);
std::uint32_t GAUGE_CALL file_click(void*, std::uint32_t);

// What the windows returned, as the strings show it.
constinit char question_result[16] = "none";
constinit char file_result[260] = "none";

extern v700::StringElement question_text;
extern v700::StringElement file_text;

constinit ElementHeader* background_next[] = {&question_text.header, &file_text.header, nullptr};

constinit v700::StaticImageElement background = {
    .header = {.kind = element_static_image, .bitmap_id = 100, .gauge = &modal_probe.header,
               .next_elements = background_next},
};

constinit v700::StringElement question_text = {
    .header = {.kind = element_string, .bitmap_id = -1, .x = 10, .y = 40, .gauge = &modal_probe.header},
    .text = {.width = 40, .height = 12, .foreground = 0xFFFFFF, .font_name = "Courier New", .font_weight = 400,
             .character_set = 1, .draw_text_flags = 0x25, .max_characters = 15},
    .callback = question_text_value,
};

constinit v700::StringElement file_text = {
    .header = {.kind = element_string, .bitmap_id = -1, .x = 10, .y = 60, .gauge = &modal_probe.header},
    .text = {.width = 200, .height = 12, .foreground = 0xFFFFFF, .font_name = "Courier New", .font_weight = 400,
             .character_set = 1, .draw_text_flags = 0x25, .max_characters = 259},
    .callback = file_text_value,
};

constinit ElementHeader* modal_probe_elements[] = {&background.header, nullptr};

constinit MouseRect modal_probe_mouse_rects[] = {
    {.type = mouse_parent, .cursor = cursor_none},
    // Area 1: the message box.
    {.type = mouse_parent, .x = 10, .y = 10, .width = 40, .height = 20, .cursor = cursor_none},
    {.type = mouse_child, .width = 40, .height = 20, .cursor = cursor_hand, .event_flags = mouse_left_single,
     .handler = question_click},
    {.type = mouse_end_of_parent, .cursor = cursor_none},
    // Area 2: the open-file dialog.
    {.type = mouse_parent, .x = 60, .y = 10, .width = 40, .height = 20, .cursor = cursor_none},
    {.type = mouse_child, .width = 40, .height = 20, .cursor = cursor_hand, .event_flags = mouse_left_single,
     .handler = file_click},
    {.type = mouse_end_of_parent, .cursor = cursor_none},
    {.type = mouse_end_of_parent, .cursor = cursor_none},
    {.type = mouse_end_of_list, .cursor = cursor_none},
};

void GAUGE_CALL modal_probe_callback(GaugeHeader*, std::int32_t, std::uint32_t) {}

using modal_probe_routines = frame::Routines700<modal_probe>;
constinit GaugeHeader700 modal_probe = frame::gauge_header_700<modal_probe_routines>(
    "modal_probe", modal_probe_elements, 50, modal_probe_mouse_rects, modal_probe_callback);

extern "C" {
constinit LinkageRecord Linkage = frame::module_linkage(&modal_probe.header);
}

double GAUGE_CALL question_text_value(ElementHeader* element) {
    auto* text = reinterpret_cast<v700::StringElement*>(element);
    std::snprintf(text->text.host_string_buffer, text->text.max_characters + 1, "%s", question_result);
    return 0.0;
}

double GAUGE_CALL file_text_value(ElementHeader* element) {
    auto* text = reinterpret_cast<v700::StringElement*>(element);
    std::snprintf(text->text.host_string_buffer, text->text.max_characters + 1, "%s", file_result);
    return 0.0;
}

// Returns the id of the button that closed the box (0 when it failed).
std::uint32_t GAUGE_CALL question_click(void*, std::uint32_t) {
    const int button =
        MessageBoxA(GetActiveWindow(), "Replace the preset?", "Probe Question", MB_YESNO | MB_ICONQUESTION);
    std::snprintf(question_result, sizeof question_result, "%d", button);
    return static_cast<std::uint32_t>(button);
}

// Returns 1 when a file was chosen, 0 when the dialog was cancelled or failed.
std::uint32_t GAUGE_CALL file_click(void*, std::uint32_t) {
    static char file[256];
    static char file_title[256];
    file[0] = '\0';
    file_title[0] = '\0';
    OPENFILENAMEA request = {};
    // The size of the structure without its last three fields, which every
    // version of the dialog takes (the full structure is larger where the
    // headers declare those fields).
    static_assert(sizeof(OPENFILENAMEA) >= 76);
    request.lStructSize = 76;
    request.hwndOwner = GetActiveWindow();
    request.lpstrFilter = "Text (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
    request.nFilterIndex = 1;
    request.lpstrFile = file;
    request.nMaxFile = sizeof file;
    request.lpstrFileTitle = file_title;
    request.nMaxFileTitle = sizeof file_title;
    request.lpstrInitialDir = "C:\\";
    request.lpstrTitle = "Select Probe File";
    // OFN_READONLY | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_LONGNAMES
    request.Flags = 0x2180D;
    if (GetOpenFileNameA(&request)) {
        std::snprintf(file_result, sizeof file_result, "%s", file);
        return 1;
    }
    std::snprintf(file_result, sizeof file_result, "cancel %lu", static_cast<unsigned long>(CommDlgExtendedError()));
    return 0;
}

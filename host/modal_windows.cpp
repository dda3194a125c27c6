#include "host/modal_windows.h"

namespace host {

const char* modal_kind_name(ModalKind kind) {
    return kind == ModalKind::message_box ? "message box" : "open-file dialog";
}

namespace {

struct ButtonName {
    const char* name;
    int id;
};
constexpr ButtonName button_names[] = {{"ok", 1},  {"cancel", 2}, {"abort", 3},     {"retry", 4},
                                       {"ignore", 5}, {"yes", 6},  {"no", 7},    {"try-again", 10}, {"continue", 11}};

}  // namespace

int message_box_button_id(const std::string& name) {
    for (const ButtonName& button : button_names)
        if (name == button.name) return button.id;
    return 0;
}

const char* message_box_button_name(int id) {
    for (const ButtonName& button : button_names)
        if (id == button.id) return button.name;
    return nullptr;
}

}  // namespace host

// Message boxes: each takes the next answer on the machine's modal queue,
// which must be a button the box has.
#include <string>
#include <vector>

#include "platform/message_box_buttons.h"
#include "platform/sim/include/user32.h"
#include "platform/sim/machine/ansi_text.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/machine_state.h"

namespace winsim {
namespace {

struct Buttons {
    int ids[3];
};

// The buttons of each box type (the low four bits of the style). A box with
// a Cancel button also takes IDCANCEL for Escape and its close box; an OK
// box takes IDOK for those.
const Buttons* buttons_of(UINT type) {
    static const Buttons table[] = {
        {{IDOK}},
        {{IDOK, IDCANCEL}},
        {{IDABORT, IDRETRY, IDIGNORE}},
        {{IDYES, IDNO, IDCANCEL}},
        {{IDYES, IDNO}},
        {{IDRETRY, IDCANCEL}},
        {{IDCANCEL, IDTRYAGAIN, IDCONTINUE}},
    };
    const UINT kind = type & MB_TYPEMASK;
    return kind < sizeof table / sizeof table[0] ? &table[kind] : nullptr;
}

bool has_button(const Buttons& buttons, int id) {
    for (int candidate : buttons.ids)
        if (candidate != 0 && candidate == id) return true;
    return false;
}

// The texts on a box's buttons, in order: "Yes, No, Cancel".
std::string labels_of(const Buttons& buttons) {
    std::string labels;
    for (int id : buttons.ids)
        if (const message_box::Button* button = message_box::button_with_id(id)) {
            if (!labels.empty()) labels += ", ";
            labels += button->label;
        }
    return labels;
}

}  // namespace

std::vector<int> message_box_button_ids(std::uint32_t style) {
    std::vector<int> ids;
    if (const Buttons* buttons = buttons_of(style))
        for (int id : buttons->ids)
            if (id != 0) ids.push_back(id);
    return ids;
}

}  // namespace winsim

namespace arg = winsim::arg;

extern "C" {

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    winsim::Call call("MessageBoxA", {arg::handle(owner), arg::text(text), arg::text(caption), arg::hex(type)});
    if (call.injected()) return call.fails_as_planned(0);
    const winsim::Buttons* buttons = winsim::buttons_of(type);
    if (buttons == nullptr) return call.fails(0, ERROR_INVALID_MSGBOX_STYLE);

    winsim::ModalShown shown;
    shown.kind = winsim::ModalKind::message_box;
    shown.text = text != nullptr ? winsim::ansi_to_utf8(text) : "";
    // A box without a caption is captioned "Error", as on Windows.
    shown.caption = caption != nullptr ? winsim::ansi_to_utf8(caption) : "Error";
    shown.style = type;
    shown.owner = reinterpret_cast<std::uintptr_t>(owner);
    const std::string window = "a message box \"" + shown.text + "\" (caption \"" + shown.caption + "\")";

    winsim::ask_modal_responder(shown);
    winsim::MachineLock machine;
    std::optional<winsim::ModalAnswer> answer = machine->modal.open(shown, window);
    if (!answer) return call.returns(0);
    if (!winsim::has_button(*buttons, answer->button)) {
        machine->modal.error(window + " cannot take the answer " + std::to_string(answer->button) +
                             ": its buttons are " + winsim::labels_of(*buttons));
        return call.returns(0);
    }
    machine->modal.answered(std::to_string(answer->button));
    return call.returns(answer->button);
}

}  // extern "C"

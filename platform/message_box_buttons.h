// The buttons of a message box: the id MessageBoxA returns for each (IDOK 1
// ... IDCONTINUE 11), the name scripts and the bench's page give it, and
// the text Windows writes on it. Header only, with no Windows names, so
// that both builds use the one table: the simulated machine's message box,
// the Windows build's watcher of real boxes, the script words and the bench.
#pragma once

#include <string_view>

namespace message_box {

struct Button {
    int id;
    std::string_view name;   // "try-again": one word, as a script writes it
    std::string_view label;  // "Try Again": the text on the button
};

// The buttons a box closes with. IDCLOSE (8) and IDHELP (9) are left out:
// MessageBoxA never returns the one, and the Help button sends WM_HELP to
// the owner without closing the box.
inline constexpr Button buttons[] = {
    {1, "ok", "OK"},       {2, "cancel", "Cancel"}, {3, "abort", "Abort"},
    {4, "retry", "Retry"}, {5, "ignore", "Ignore"}, {6, "yes", "Yes"},
    {7, "no", "No"},       {10, "try-again", "Try Again"}, {11, "continue", "Continue"},
};

// The button of an id, or null.
constexpr const Button* button_with_id(int id) {
    for (const Button& button : buttons)
        if (button.id == id) return &button;
    return nullptr;
}

// The button of a name, or null.
constexpr const Button* button_named(std::string_view name) {
    for (const Button& button : buttons)
        if (button.name == name) return &button;
    return nullptr;
}

}  // namespace message_box

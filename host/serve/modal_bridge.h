// Modal windows at the live bench: a message box or open-file dialog the
// radio opens is shown on the page, and the panel thread, which the window
// holds as it would in the simulator, waits until the page answers
// (answer()), or cancels it once no page has been connected for the grace
// time, or after the longest wait. The call watchdog does not count that
// wait against the module call.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sim/machine/machine.h"

namespace host::serve {

struct ModalTimes {
    std::chrono::milliseconds no_page_grace{60000};
    std::chrono::milliseconds longest{30 * 60000};
};

class ModalBridge {
public:
    struct Hooks {
        std::function<void(const std::string& event, const std::string& data)> publish;
        std::function<void(const std::string& text)> log;
        std::function<std::size_t()> pages;  // how many pages are connected
    };

    ModalBridge(Hooks hooks, ModalTimes times = {});
    ~ModalBridge();  // removes the responder, cancelling a window that waits
    ModalBridge(const ModalBridge&) = delete;
    ModalBridge& operator=(const ModalBridge&) = delete;

    // The page's answer to the window open now: for a message box a button
    // name (ok cancel abort retry ignore yes no), for the open-file dialog the
    // Windows path of the chosen file, or a cancel of either. False, with
    // the reason, when no window is open or it cannot take the answer.
    bool answer_button(const std::string& button, std::string& error);
    bool answer_path(const std::string& windows_path, std::string& error);
    bool cancel(std::string& error);

    // The kind of the window open now, if one is.
    std::optional<winsim::ModalKind> open_kind() const;
    // Ends a wait at once (at shutdown): the window is cancelled.
    void shut();

private:
    std::optional<winsim::ModalAnswer> respond(const winsim::ModalShown& shown);

    Hooks hooks_;
    ModalTimes times_;
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    std::optional<winsim::ModalShown> open_;
    std::optional<winsim::ModalAnswer> answer_;
    bool shut_ = false;
};

// The name of a button id ("ok" ... "continue"), "?" for another id.
std::string_view button_name(int id);

}  // namespace host::serve

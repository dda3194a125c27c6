#include "host/serve/modal_bridge.h"

#include <algorithm>
#include <filesystem>

#include "host/call_watchdog.h"
#include "host/modal_windows.h"
#include "host/serve/json.h"
#include "platform/message_box_buttons.h"

namespace host::serve {

std::string_view button_name(int id) {
    const message_box::Button* button = message_box::button_with_id(id);
    return button != nullptr ? button->name : "?";
}

ModalBridge::ModalBridge(Hooks hooks, ModalTimes times) : hooks_(std::move(hooks)), times_(times) {
    winsim::Machine::instance().set_modal_responder(
        [this](const winsim::ModalShown& shown) { return respond(shown); });
}

ModalBridge::~ModalBridge() {
    shut();
    winsim::Machine::instance().set_modal_responder({});
}

void ModalBridge::shut() {
    {
        std::lock_guard lock(mutex_);
        shut_ = true;
    }
    answered_.notify_all();
}

std::optional<winsim::ModalKind> ModalBridge::open_kind() const {
    std::lock_guard lock(mutex_);
    if (!open_) return std::nullopt;
    return open_->kind;
}

std::optional<winsim::ModalAnswer> ModalBridge::respond(const winsim::ModalShown& shown) {
    std::string data;
    if (shown.kind == winsim::ModalKind::message_box) {
        std::string buttons;
        for (int id : winsim::message_box_button_ids(shown.style))
            buttons += std::string(buttons.empty() ? "" : ",") + json_text(button_name(id));
        // The window's texts are the gauge's, in its ANSI code page.
        data = "{\"gauge\":\"radio\",\"kind\":\"message\",\"caption\":" + json_ansi_text(shown.caption) +
               ",\"text\":" + json_ansi_text(shown.text) + ",\"buttons\":[" + buttons + "]}";
        hooks_.log("message box \"" + shown.caption + "\": " + shown.text);
    } else {
        // The folder the gauge opens the dialog at, as the page's chooser
        // names folders (the host's path), when the machine can map it; one
        // that is not there yet opens at the nearest folder above it that is.
        std::string folder = "null";
        if (!shown.initial_folder.empty())
            if (std::optional<std::string> host = winsim::Machine::instance().host_path(shown.initial_folder)) {
                std::error_code error;
                std::filesystem::path existing = std::filesystem::path(*host).lexically_normal();
                while (existing.has_relative_path() && !std::filesystem::is_directory(existing, error))
                    existing = existing.parent_path();
                if (std::filesystem::is_directory(existing, error)) folder = json_text(existing.string());
            }
        data = "{\"gauge\":\"radio\",\"kind\":\"open-file\",\"title\":" + json_ansi_text(shown.title) +
               ",\"filter\":" + json_ansi_text(shown.filter) + ",\"folder\":" + folder + "}";
        hooks_.log("open-file dialog \"" + shown.title + "\"");
    }
    std::unique_lock lock(mutex_);
    if (shut_) return winsim::ModalAnswer{shown.kind, 2, std::nullopt};
    open_ = shown;
    answer_.reset();
    lock.unlock();
    hooks_.publish("modal", data);
    lock.lock();

    // The module call that opened the window waits for a person, not hung:
    // the watchdog holds off until the answer.
    const WatchdogPause waiting_for_the_page;
    const auto began = std::chrono::steady_clock::now();
    auto page_gone_since = std::chrono::steady_clock::time_point::max();
    std::string why;
    while (!answer_ && !shut_) {
        answered_.wait_for(lock, std::chrono::milliseconds(250));
        const auto now = std::chrono::steady_clock::now();
        lock.unlock();
        const bool page = hooks_.pages() > 0;
        lock.lock();
        if (page) page_gone_since = std::chrono::steady_clock::time_point::max();
        else if (page_gone_since == std::chrono::steady_clock::time_point::max()) page_gone_since = now;
        if (answer_ || shut_) break;
        if (now - page_gone_since >= times_.no_page_grace) {
            why = "no page is connected";
            break;
        }
        if (now - began >= times_.longest) {
            why = "nobody answered";
            break;
        }
    }
    winsim::ModalAnswer answer;
    if (answer_) {
        answer = *answer_;
    } else {
        // Cancelled: the dialog's cancel, the box's cancel button if it has one, else its first.
        answer.kind = shown.kind;
        const std::vector<int> buttons = winsim::message_box_button_ids(shown.style);
        answer.button = std::find(buttons.begin(), buttons.end(), 2) != buttons.end() || buttons.empty() ? 2 : buttons[0];
        if (why.empty()) why = "the server is stopping";
    }
    open_.reset();
    answer_.reset();
    lock.unlock();
    if (!why.empty()) hooks_.log("the modal window was cancelled: " + why);
    hooks_.publish("modal-closed", "{}");
    return answer;
}

bool ModalBridge::answer_button(const std::string& button, std::string& error) {
    std::lock_guard lock(mutex_);
    if (!open_ || answer_) {
        error = "no modal window is open";
        return false;
    }
    if (open_->kind != winsim::ModalKind::message_box) {
        error = "the open window is the open-file dialog: answer it with a path or a cancel";
        return false;
    }
    const message_box::Button* named = message_box::button_named(button);
    const int id = named != nullptr ? named->id : 0;
    const std::vector<int> buttons = winsim::message_box_button_ids(open_->style);
    if (id == 0 || std::find(buttons.begin(), buttons.end(), id) == buttons.end()) {
        error = "the message box has no button \"" + button + "\"";
        return false;
    }
    answer_ = winsim::ModalAnswer{winsim::ModalKind::message_box, id, std::nullopt};
    answered_.notify_all();
    return true;
}

bool ModalBridge::answer_path(const std::string& windows_path, std::string& error) {
    std::lock_guard lock(mutex_);
    if (!open_ || answer_) {
        error = "no modal window is open";
        return false;
    }
    if (open_->kind != winsim::ModalKind::open_file) {
        error = "the open window is a message box: answer it with a button";
        return false;
    }
    answer_ = winsim::ModalAnswer{winsim::ModalKind::open_file, 0, windows_path};
    answered_.notify_all();
    return true;
}

bool ModalBridge::cancel(std::string& error) {
    std::lock_guard lock(mutex_);
    if (!open_ || answer_) {
        error = "no modal window is open";
        return false;
    }
    winsim::ModalAnswer answer{open_->kind, 2, std::nullopt};
    if (open_->kind == winsim::ModalKind::message_box) {
        const std::vector<int> buttons = winsim::message_box_button_ids(open_->style);
        if (std::find(buttons.begin(), buttons.end(), 2) == buttons.end() && !buttons.empty()) answer.button = buttons[0];
    }
    answer_ = answer;
    answered_.notify_all();
    return true;
}

}  // namespace host::serve

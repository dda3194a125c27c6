#include "platform/sim/machine/modal_queue.h"

namespace winsim {

std::vector<std::string> ModalQueue::take_errors() {
    std::vector<std::string> taken;
    taken.swap(errors_);
    return taken;
}

void ModalQueue::reset() {
    answers_.clear();
    shown_.clear();
    errors_.clear();
}

std::optional<ModalAnswer> ModalQueue::open(const ModalShown& shown, const std::string& window) {
    shown_.push_back(shown);
    shown_.back().answer = "none";
    if (answers_.empty()) {
        error(window + " opened with no answer queued");
        return std::nullopt;
    }
    if (answers_.front().kind != shown.kind) {
        error(window + " opened with " +
              (answers_.front().kind == ModalKind::message_box ? "a message box answer" : "an open-file answer") +
              " queued next");
        return std::nullopt;
    }
    ModalAnswer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

}  // namespace winsim

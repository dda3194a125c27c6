// The answers that modal windows take, in the order a script queued them,
// the record of every window shown, and the problems met on the way.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/machine/machine.h"

namespace winsim {

class ModalQueue {
public:
    void queue(ModalAnswer answer) { answers_.push_back(std::move(answer)); }
    std::size_t queued() const { return answers_.size(); }
    const std::vector<ModalShown>& shown() const { return shown_; }
    std::vector<std::string> take_errors();
    void reset();

    // The window `shown` opens: it takes the next answer when that is of its
    // kind. Otherwise the answer stays queued, the window is recorded as
    // answered "none", and the problem is kept as a sentence that begins with
    // `window` (`a message box "TEXT" (caption "CAPTION")`).
    std::optional<ModalAnswer> open(const ModalShown& shown, const std::string& window);
    // Records how the window opened last was answered.
    void answered(std::string answer) { shown_.back().answer = std::move(answer); }
    void error(std::string sentence) { errors_.push_back(std::move(sentence)); }

private:
    std::deque<ModalAnswer> answers_;
    std::vector<ModalShown> shown_;
    std::vector<std::string> errors_;
};

}  // namespace winsim

// The name of a module call in fault and hang reports, kept as its pieces
// (texts and numbers) so that a call costs no text: the text is put
// together only when a report needs it.
#pragma once

#include <cstdint>
#include <string>

namespace host {

class CallName {
public:
    static constexpr unsigned max_pieces = 8;

    CallName() = default;
    // A name that is one text, such as "gauge update routine"; `text` must
    // outlive the call.
    CallName(const char* text) { add(text); }  // NOLINT: implicit, names are often one text

    // Texts are not copied: each must outlive the call.
    CallName& add(const char* text) {
        if (count_ < max_pieces) pieces_[count_++] = Piece{text, 0};
        return *this;
    }
    CallName& add(std::int64_t number) {
        if (count_ < max_pieces) pieces_[count_++] = Piece{nullptr, number};
        return *this;
    }

    std::string text() const {
        std::string out;
        for (unsigned n = 0; n < count_; ++n)
            out += pieces_[n].text != nullptr ? std::string(pieces_[n].text) : std::to_string(pieces_[n].number);
        return out;
    }
    bool empty() const { return count_ == 0; }

private:
    struct Piece {
        const char* text;      // null for a number
        std::int64_t number;
    };
    Piece pieces_[max_pieces] = {};
    unsigned count_ = 0;
};

}  // namespace host

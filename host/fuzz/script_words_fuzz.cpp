// Fuzz target: one line of a script split into words, and each word read as
// every kind of value a command takes. A word that is not a value must be
// refused with a message; nothing may crash or read past the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/script/script_words.h"

namespace {

using namespace host::script;

void read_value(const std::string& word) {
    auto attempt = [](auto read) {
        try {
            read();
        } catch (const LineError& error) {
            if (std::string(error.what()).empty() || error.line != 7) std::abort();
        }
    };
    attempt([&] { parse_number(word, 7, "a value"); });
    attempt([&] { parse_integer(word, 7, "a count", 0, 1000000); });
    attempt([&] { parse_integer(word, 7, "a word", -0x80000000LL, 0xFFFFFFFFLL); });
    attempt([&] { parse_seconds(word, 7); });
    attempt([&] { parse_coordinate(word, 7); });
    attempt([&] { parse_token(word, 7); });
    attempt([&] { parse_event_flags(word, 7); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words;
    try {
        words = split_words(line, 7);
    } catch (const LineError& error) {
        if (std::string(error.what()).empty()) std::abort();
        return 0;
    }
    std::size_t text_bytes = 0;
    for (const std::string& word : words) {
        text_bytes += word.size();
        read_value(word);
    }
    // Quotes, blanks and comments only ever take bytes away.
    if (text_bytes > line.size()) std::abort();
    return 0;
}

#include "host/script/script_words.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "host/layout.h"
#include "host/simulation_variable_table.h"

namespace host::script {

std::vector<std::string> split_words(const std::string& text, unsigned number) {
    std::vector<std::string> words;
    std::size_t n = 0;
    while (n < text.size()) {
        char c = text[n];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++n;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string word;
            ++n;
            bool closed = false;
            while (n < text.size()) {
                char d = text[n++];
                if (d == '\\' && n < text.size() && (text[n] == '"' || text[n] == '\\')) {
                    word += text[n++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    word += d;
                }
            }
            if (!closed) throw LineError(number, "unterminated quoted text");
            words.push_back(std::move(word));
        } else {
            std::size_t end = text.find_first_of(" \t\r#", n);
            if (end == std::string::npos) end = text.size();
            words.push_back(text.substr(n, end - n));
            n = end;
        }
    }
    return words;
}

double parse_number(const std::string& word, unsigned line, const char* what) {
    if (word == "nan" || word == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (word == "inf" || word == "+inf") return std::numeric_limits<double>::infinity();
    if (word == "-inf") return -std::numeric_limits<double>::infinity();
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(word.c_str(), &end);
    if (word.empty() || end != word.c_str() + word.size() || std::isnan(value) || errno == ERANGE)
        throw LineError(line, std::string("expected a number for ") + what + ", found \"" + word + "\"");
    return value;
}

long long parse_integer(const std::string& word, unsigned line, const char* what, long long low, long long high) {
    // Decimal unless written 0x: a leading zero does not make a number octal.
    std::size_t digits = word.size() > 0 && (word[0] == '-' || word[0] == '+') ? 1 : 0;
    const bool hexadecimal = word.size() > digits + 1 && word[digits] == '0' && (word[digits + 1] == 'x' || word[digits + 1] == 'X');
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(word.c_str(), &end, hexadecimal ? 16 : 10);
    if (word.empty() || end != word.c_str() + word.size() || errno == ERANGE)
        throw LineError(line, std::string("expected a whole number for ") + what + ", found \"" + word + "\"");
    if (value < low || value > high)
        throw LineError(line, std::string(what) + " must be from " + std::to_string(low) + " to " +
                                  std::to_string(high) + ", found " + word);
    return value;
}

double parse_seconds(const std::string& word, unsigned line) {
    std::string duration = word;
    if (!duration.empty() && duration.back() == 's') duration.pop_back();
    const double seconds = parse_number(duration, line, "the duration in seconds");
    if (!(seconds >= 0) || seconds > 100000) throw LineError(line, "the duration must be from 0 to 100000 s");
    return seconds;
}

std::int32_t parse_coordinate(const std::string& word, unsigned line) {
    return static_cast<std::int32_t>(parse_integer(word, line, "a coordinate", -100000, 100000));
}

std::int32_t parse_token(const std::string& word, unsigned line) {
    // A word that begins with a letter is a variable's name, never a number.
    if (!word.empty() && std::isalpha(static_cast<unsigned char>(word[0]))) {
        const SimulationVariableTable& table = simulation_variable_table();
        if (const SimulationVariable* variable = table.find(word)) return variable->token;
        std::string names;
        for (const SimulationVariable& variable : table.variables()) names += (names.empty() ? "" : ", ") + variable.name;
        throw LineError(line, "no simulation variable is named \"" + word + "\" (a token is a number or one of " +
                                  names + ")");
    }
    return static_cast<std::int32_t>(parse_integer(word, line, "a variable token", 1, 0x7FFFFFFF));
}

Word parse_event_flags(const std::string& word, unsigned line) {
    if (word == "left") return layout::mouse::left_button;
    if (word == "right") return layout::mouse::right_button;
    if (word == "repeat") return layout::mouse::repeat;
    return static_cast<Word>(parse_integer(word, line, "mouse event flags (left, right, repeat or a number)", 1,
                                           0xFFFFFFFFLL));
}

std::string in_quotes(const std::string& text) { return "\"" + text + "\""; }

bool same_number(double actual, double expected, double tolerance) {
    if (std::isnan(expected)) return std::isnan(actual);
    if (std::isinf(expected)) return actual == expected;
    return std::fabs(actual - expected) <= tolerance;
}

}  // namespace host::script

// The words of a script line and the values they stand for: splitting with
// quotes and comments, numbers, whole numbers in a range, and the error that
// names the line at fault.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/abi.h"
#include "host/host_error.h"

namespace host::script {

// An error in one line of a script; `row` is the line of the table row whose
// values the line was run with, or 0.
class LineError : public HostError {
public:
    LineError(unsigned line, const std::string& message, unsigned row = 0)
        : HostError(message), line(line), row(row) {}
    unsigned line;
    unsigned row;
};

// Words separated by blanks; "double quotes" keep blanks, with \" and \\ as
// escapes (any other backslash stands for itself, so a Windows path needs no
// doubling); # starts a comment outside quotes.
std::vector<std::string> split_words(const std::string& text, unsigned line);

// Numbers: decimal or 0x hexadecimal, and nan, inf, -inf.
double parse_number(const std::string& word, unsigned line, const char* what);
// A whole number (decimal, or hexadecimal written 0x) from `low` to `high`.
long long parse_integer(const std::string& word, unsigned line, const char* what, long long low, long long high);
// "2.5s" or "2.5": seconds from 0 to 100000.
double parse_seconds(const std::string& word, unsigned line);
std::int32_t parse_coordinate(const std::string& word, unsigned line);
// A simulation variable: its token (decimal or 0x, from 1), or its name in the
// variable table, written as the table writes it (AIRCRAFT_LATITUDE), for the table's token.
std::int32_t parse_token(const std::string& word, unsigned line);
// left, right, repeat or a number of mouse event flags.
Word parse_event_flags(const std::string& word, unsigned line);

std::string in_quotes(const std::string& text);
bool same_number(double actual, double expected, double tolerance);

}  // namespace host::script

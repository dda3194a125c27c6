// The one writer of JSON texts and numbers, for `show json` of a panel
// script and for the bench's replies and events alike.
#pragma once

#include <string>
#include <string_view>

namespace host {

// UTF-8 text as a JSON string, quotes included. Characters outside ASCII
// are written as they are; quotes, backslashes and control characters are
// escaped; a byte that starts no valid UTF-8 sequence is written as \ufffd.
std::string json_text(std::string_view utf8);

// A module's text, in the ANSI code page (Windows-1252), as a JSON string:
// converted to UTF-8 first (byte 0x80 is "€", 0xE9 "é"; the five bytes the
// code page leaves undefined are the control characters of their number).
std::string json_ansi_text(std::string_view ansi);

// A number as JSON: the shortest form that reads back the same
// (format_number); the values JSON has no number for as the strings "nan",
// "inf" and "-inf", which a reader tells apart as it cannot tell nulls.
std::string json_number(double value);

}  // namespace host

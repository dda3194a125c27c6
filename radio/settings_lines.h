// Reading the radio's settings file line by line. A line ends at a line
// feed (the C runtime's text mode has already turned carriage return and
// line feed into one) or at the end of the file; the reader keeps at most
// 255 characters of a line and skips the rest of it, so that the next read
// starts on the next line and nothing is written past a line buffer.
#pragma once

#include <cstdio>

// A line buffer: 255 characters and a terminator, the size of every text the
// radio keeps.
constexpr int settings_line_size = 256;

enum class SettingsLine {
    text,   // a line of at least one character was stored
    empty,  // an empty line: the empty text was stored
    end,    // the end of the file (or a read error): nothing was stored
};

// Reads the next line of `file` into `line`.
SettingsLine settings_line_read(std::FILE* file, char (&line)[settings_line_size]);

// The volume percentage a line of the settings file gives: the decimal
// number at its start, as atoi reads it (blanks and a sign first; 0 when no
// digit follows), or `fallback` when the line was not read as text or its
// number lies outside 0 to 100.
int settings_percent(SettingsLine outcome, const char* line, int fallback);

// Whether a line is a number as a save writes a volume: blanks, an optional
// minus sign and at least one digit, nothing after them.
bool settings_number_line(const char* line);

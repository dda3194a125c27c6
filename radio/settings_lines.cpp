#include "radio/settings_lines.h"

#include <cerrno>
#include <cstdlib>

SettingsLine settings_line_read(std::FILE* file, char (&line)[settings_line_size]) {
    int c = std::getc(file);
    if (c == EOF) return SettingsLine::end;
    std::size_t length = 0;
    for (; c != EOF && c != '\n'; c = std::getc(file))
        if (length < settings_line_size - 1) line[length++] = static_cast<char>(c);
    line[length] = '\0';
    return length == 0 && c == '\n' ? SettingsLine::empty : SettingsLine::text;
}

int settings_percent(SettingsLine outcome, const char* line, int fallback) {
    if (outcome != SettingsLine::text) return fallback;
    // strtol reads what atoi reads, and says so when the number does not fit.
    errno = 0;
    const long percent = std::strtol(line, nullptr, 10);
    if (errno == ERANGE || percent < 0 || percent > 100) return fallback;
    return static_cast<int>(percent);
}

bool settings_number_line(const char* line) {
    while (*line == ' ') ++line;
    if (*line == '-') ++line;
    if (*line < '0' || *line > '9') return false;
    while (*line >= '0' && *line <= '9') ++line;
    return *line == '\0';
}

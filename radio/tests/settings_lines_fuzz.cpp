// libFuzzer target of the settings file's line reader: any bytes, read line
// by line to their end. Every line must be what splitting the bytes at line
// feeds gives, cut at 255 characters, held terminated inside its buffer;
// every read must consume input; every volume read from a line must lie in
// 0 to 100.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "radio/settings_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length) {
    if (length == 0) return 0;
    std::vector<char> copy(bytes, bytes + length);
    std::FILE* file = fmemopen(copy.data(), copy.size(), "r");
    if (file == nullptr) return 0;

    // The lines as the bytes hold them: up to each line feed, and a last one
    // without a line feed.
    std::vector<std::string> expected;
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (bytes[i] != '\n') continue;
        expected.emplace_back(copy.data() + start, i - start);
        start = i + 1;
    }
    if (start < length) expected.emplace_back(copy.data() + start, length - start);

    std::size_t read = 0;
    for (;;) {
        char line[settings_line_size];
        std::memset(line, 'X', sizeof line);
        const SettingsLine outcome = settings_line_read(file, line);
        if (outcome == SettingsLine::end) break;
        if (read >= expected.size()) std::abort();
        const std::string& whole = expected[read++];
        const void* terminator = std::memchr(line, '\0', sizeof line);
        if (terminator == nullptr) std::abort();
        const std::size_t kept = whole.size() < settings_line_size - 1 ? whole.size() : settings_line_size - 1;
        if (std::memcmp(line, whole.data(), kept) != 0 || line[kept] != '\0') std::abort();
        if ((outcome == SettingsLine::empty) != whole.empty()) std::abort();
        const int percent = settings_percent(outcome, line, 90);
        if (percent < 0 || percent > 100) std::abort();
        if (outcome == SettingsLine::empty && percent != 90) std::abort();
    }
    if (read != expected.size()) std::abort();
    std::fclose(file);
    return 0;
}

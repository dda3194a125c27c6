// Fuzz target of the settings file as the radio reads it: any bytes, put in
// a file on the simulated machine's drive, opened with the C runtime's
// fopen in text mode (the simulated runtime's, as the module's calls reach
// it) and read line by line with the radio's reader to its end. The lines
// must be what Windows's text mode gives of the bytes: the text ends at the
// first Ctrl-Z, a carriage return and line feed read as a line feed, a lone
// carriage return stays a character; each line is cut at 255 characters
// and held terminated inside its buffer.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/machine/machine.h"
#include "radio/settings_lines.h"

namespace {

// The drive D: on a folder of its own, made once for the process.
const std::string& drive_folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/settings-text-fuzz-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) std::abort();
        winsim::Machine& machine = winsim::Machine::instance();
        machine.reset();
        machine.set_journal_recording(false);
        if (!machine.map_drive('D', pattern)) std::abort();
        return std::string(pattern);
    }();
    return folder;
}

// The text Windows's text mode reads from `bytes`.
std::string text_mode(const std::uint8_t* bytes, std::size_t length) {
    const void* end_mark = std::memchr(bytes, 0x1A, length);
    if (end_mark != nullptr) length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end_mark) - bytes);
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        if (bytes[i] == '\r' && i + 1 < length && bytes[i + 1] == '\n') {
            text += '\n';
            ++i;
        } else {
            text += static_cast<char>(bytes[i]);
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length) {
    const std::string host_path = drive_folder() + "/radio.dat";
    const int descriptor = ::open(host_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0) std::abort();
    if (length > 0 && ::write(descriptor, bytes, length) != static_cast<ssize_t>(length)) std::abort();
    ::close(descriptor);

    const std::string text = text_mode(bytes, length);
    std::vector<std::string> expected;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        expected.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    if (start < text.size()) expected.push_back(text.substr(start));

    std::FILE* file = std::fopen("D:\\radio.dat", "r");
    if (file == nullptr) std::abort();
    std::size_t read = 0;
    for (;;) {
        char line[settings_line_size];
        std::memset(line, 'X', sizeof line);
        const SettingsLine outcome = settings_line_read(file, line);
        if (outcome == SettingsLine::end) break;
        if (read >= expected.size()) std::abort();
        const std::string& whole = expected[read++];
        if (std::memchr(line, '\0', sizeof line) == nullptr) std::abort();
        const std::size_t kept = whole.size() < settings_line_size - 1 ? whole.size() : settings_line_size - 1;
        if (std::memcmp(line, whole.data(), kept) != 0 || line[kept] != '\0') std::abort();
        if ((outcome == SettingsLine::empty) != whole.empty()) std::abort();
    }
    if (read != expected.size()) std::abort();
    // Past the end the stream stays at its end.
    if (std::fgetc(file) != EOF) std::abort();
    std::fclose(file);
    return 0;
}

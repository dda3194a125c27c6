// What a conformance case asks of the machine it runs on. The cases call the
// Windows API only; this header is the one place where the two builds
// differ: in the Linux build (machine_setup_sim.cpp) the simulated machine
// is set up for the case, under Wine (machine_setup_wine.cpp) the case takes
// what the Wine prefix has and is skipped, with the reason, where it lacks a
// device.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows_api.h"

namespace conformance {

// The machine's side of a case, one implementation per build.
namespace machine {

// Readies the machine for a case and makes a new empty folder for it: its
// Windows path, without a trailing backslash; empty, with `reason`, when
// none can be made.
std::string begin_case(std::string* reason);
// Removes the case's folder with all it holds, and what the case set up.
void end_case(const std::string& folder);

// A CD drive holding a disc of audio tracks of these lengths in seconds;
// false, with the reason, where the machine cannot have one.
bool provide_cd(const std::vector<std::uint32_t>& track_seconds, std::string* reason);
// No CD drive at all; false, with the reason, where the machine has one.
bool provide_no_cd(std::string* reason);
// Mixer 0 with a CD audio line that has a volume control (its bounds are
// the machine's: 0 to 65535 in the simulation); false, with the reason,
// where the machine has none.
bool provide_mixer_with_cd_volume(std::string* reason);

}  // namespace machine

// A case with a folder of its own, and the current directory given back at
// its end.
class ConformanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        folder_ = machine::begin_case(&reason);
        ASSERT_FALSE(folder_.empty()) << reason;
        char current[MAX_PATH] = {};
        ASSERT_NE(GetCurrentDirectoryA(sizeof current, current), 0u);
        current_ = current;
    }
    void TearDown() override {
        if (!current_.empty()) SetCurrentDirectoryA(current_.c_str());
        if (!folder_.empty()) machine::end_case(folder_);
    }

    // The Windows path of a name in the case's folder.
    std::string path(const std::string& relative) const { return folder_ + "\\" + relative; }
    const std::string& folder() const { return folder_; }

    // Writes a file of the case's folder through the kernel's functions.
    void write_file(const std::string& relative, const std::string& content) const {
        HANDLE file = CreateFileA(path(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << relative << ": error " << GetLastError();
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
        EXPECT_EQ(written, content.size());
        CloseHandle(file);
    }
    // The bytes of a file of the case's folder; empty when it cannot be read.
    std::string read_file(const std::string& relative) const {
        HANDLE file = CreateFileA(path(relative).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE) return {};
        std::string content;
        char buffer[512];
        DWORD read = 0;
        while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) content.append(buffer, read);
        CloseHandle(file);
        return content;
    }

    // Whether the machine has what a case needs, set up on Linux; when it
    // has not, the case skips with missing() as its reason:
    //     if (!have_cd({60, 125})) GTEST_SKIP() << missing();
    bool have_cd(const std::vector<std::uint32_t>& track_seconds) {
        return machine::provide_cd(track_seconds, &missing_);
    }
    bool have_no_cd() { return machine::provide_no_cd(&missing_); }
    bool have_mixer_with_cd_volume() { return machine::provide_mixer_with_cd_volume(&missing_); }
    const std::string& missing() const { return missing_; }

private:
    std::string folder_;
    std::string current_;
    std::string missing_;
};

// Media files built chunk by chunk.
inline std::string little_endian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}
inline std::string riff_chunk(const std::string& id, const std::string& body) {
    return id + little_endian(static_cast<std::uint32_t>(body.size()), 4) + body + std::string(body.size() % 2, '\0');
}
// A WAV of `data_bytes` bytes of silence, mono, 8 bits, `rate` samples a second.
inline std::string wave_file(std::uint32_t rate, std::uint32_t data_bytes) {
    const std::string format = little_endian(1, 2) + little_endian(1, 2) + little_endian(rate, 4) +
                               little_endian(rate, 4) + little_endian(1, 2) + little_endian(8, 2);
    const std::string chunks = riff_chunk("fmt ", format) + riff_chunk("data", std::string(data_bytes, '\x80'));
    return "RIFF" + little_endian(static_cast<std::uint32_t>(4 + chunks.size()), 4) + "WAVE" + chunks;
}

// UTF-16 of an ASCII text, as the wide functions take it.
// (WCHAR is wchar_t under Windows, char16_t in the simulated headers.)
inline std::basic_string<WCHAR> wide_text(const std::string& ascii) {
    return std::basic_string<WCHAR>(ascii.begin(), ascii.end());
}

}  // namespace conformance

// A fresh simulated machine (drive D:, current directory D:\) and the
// radio's state as at load, for the settings and preset tests. The test
// program itself is the module: GetModuleFileNameA names it
// D:\Sim\Gauges\Radio.gau unless a test says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/tests/machine_fixture.h"
#include "radio/radio_state.h"
#include "radio/settings_file.h"
#include "radio/tests/media_prepare_double.h"

namespace radio_testing {

class SettingsTest : public winsim::testing::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        std::filesystem::create_directories(root() / "Sim" / "Gauges");
        module_named("D:\\Sim\\Gauges\\Radio.gau");
        state_at_load();
        media_prepare_double::reset();
    }

    static void module_named(const std::string& windows_path) {
        machine().set_module_file_name(std::filesystem::read_symlink("/proc/self/exe").string(), windows_path);
    }

    // The radio state as the module has it when it is loaded.
    static void state_at_load() {
        power_on = radio_mode = current_preset = display_index = paused = door_open = 0;
        file_volume = -2000;
        cd_volume = -8000;
        for (int slot = 0; slot < preset_count; ++slot) {
            preset_path[slot][0] = preset_name[slot][0] = preset_saved_name[slot][0] = '\0';
            preset_playable[slot] = nullptr;
        }
        std::strcpy(dialog_folder, ".\\Sound\\");
        module_path[0] = settings_path[0] = temp_settings_path[0] = current_directory[0] = '\0';
    }

    static void text_set(char (&text)[radio_text_size], const std::string& value) {
        ASSERT_LT(value.size(), sizeof text);
        std::memcpy(text, value.c_str(), value.size() + 1);
    }

    // Lines each ended by CR LF, as the radio writes them.
    static std::string crlf_lines(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        return text;
    }

    // The 27 lines of a settings file: the names and paths of the slots
    // given (the others "No file assigned." twice), the folder and the two
    // volume lines.
    static std::vector<std::string> settings_lines(const std::vector<std::pair<std::string, std::string>>& slots,
                                                   const std::string& folder, const std::string& file_percent,
                                                   const std::string& cd_percent) {
        std::vector<std::string> lines;
        for (int slot = 0; slot < preset_count; ++slot) {
            const bool given = static_cast<std::size_t>(slot) < slots.size();
            lines.push_back(given ? slots[slot].first : "No file assigned.");
            lines.push_back(given ? slots[slot].second : "No file assigned.");
        }
        lines.push_back(folder);
        lines.push_back(file_percent);
        lines.push_back(cd_percent);
        return lines;
    }

    // A file of the machine's drives by its Windows path (names found
    // without regard to case), or nothing when it does not exist.
    static std::optional<std::string> drive_file(const std::string& windows_path) {
        const std::optional<std::string> host = machine().host_path(windows_path);
        if (!host || !std::filesystem::is_regular_file(*host)) return std::nullopt;
        std::ifstream file(*host, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    static void drive_file_write(const std::string& windows_path, const std::string& content) {
        const std::optional<std::string> host = machine().host_path(windows_path);
        ASSERT_TRUE(host) << windows_path;
        std::filesystem::create_directories(std::filesystem::path(*host).parent_path());
        std::ofstream(*host, std::ios::binary) << content;
    }

    // The lines of a file of the machine's drives, each ended by CR LF (a
    // last line without one is a line too).
    static std::vector<std::string> drive_file_lines(const std::string& windows_path) {
        const std::string text = drive_file(windows_path).value_or("");
        std::vector<std::string> lines;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find("\r\n", at);
            lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end == std::string::npos ? text.size() : end + 2;
        }
        return lines;
    }

    // The settings file of the module D:\Sim\Gauges\Radio.gau, and the
    // file a save writes first.
    static constexpr const char* settings_file = "D:\\Sim\\Gauges\\Radio.dat";
    static constexpr const char* temp_file = "D:\\Sim\\Gauges\\Radio.txt";
};

}  // namespace radio_testing

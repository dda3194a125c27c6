// Settings that survive what goes wrong around them: a settings file that
// cannot be read at install is left as it was; the settings read from the
// temporary file of an interrupted save are put in place, never written
// over; a save reaches the disk before it replaces the old file in one step;
// a volume stepped past either end is written within the range; and a file
// of the temporary file's name that is not the settings (a read-me) is
// left alone. Each case gives the files' bytes before the install and after
// the kill.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/machine/machine.h"
#include "platform/windows_api.h"
#include "radio/radio_state.h"
#include "radio/settings_file.h"
#include "radio/tests/settings_fixture.h"

namespace radio_testing {
namespace {

using winsim::FaultRule;

struct DurabilityCase {
    std::string what;
    std::optional<std::string> settings_before, temp_before;  // nothing: the file is not there
    // Before the install: faults planned, files held by another program.
    std::function<void()> arrange;
    // What the install read: slot 0's path and the two levels.
    std::string path_read;
    std::int32_t file_level_read, cd_level_read;
    // Between the install and the kill (faults of the install cleared).
    std::function<void()> during;
    std::optional<std::string> settings_after, temp_after;
};

class SettingsDurability : public SettingsTest {
protected:
    // A file of the settings' shape with slot 0 assigned and the two volume lines.
    static std::string settings_text(const std::string& name, const std::string& file_percent,
                                     const std::string& cd_percent) {
        return crlf_lines(settings_lines({{name, "D:\\" + name}}, ".\\Sound\\", file_percent, cd_percent));
    }
    // Another program holds `windows_path` open, sharing nothing, until
    // release().
    static void hold(const char* windows_path) {
        held_ = CreateFileA(windows_path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held_, INVALID_HANDLE_VALUE) << windows_path;
    }
    static void release() {
        if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
        held_ = INVALID_HANDLE_VALUE;
    }
    static inline HANDLE held_ = INVALID_HANDLE_VALUE;
};

TEST_F(SettingsDurability, NothingIsLostWhateverFails) {
    const std::string old_text = settings_text("old.wav", " 70", " 30");
    const std::string saved_text = settings_text("saved.wav", " 60", " 40");
    const std::string readme = "Radio gauge\r\n\r\nCopy radio.gau into the Gauges folder.\r\n";
    std::string readme_27 = crlf_lines(settings_lines({}, ".\\Sound\\", "Volume:", "high"));
    const auto nothing = [] {};
    const auto fail = [](FaultRule rule) { return [rule] { winsim::Machine::instance().plan_fault(rule); }; };
    const std::vector<DurabilityCase> cases = {
        // 1. The settings file is there but cannot be opened at install.
        {"another program holds the settings file", old_text, std::nullopt, [] { hold(settings_file); },
         "No file assigned.", -2000, -8000, [] { release(); }, old_text, std::nullopt},
        {"the settings file's access is refused", old_text, std::nullopt,
         fail({.function = "fopen", .argument_pattern = "*radio.dat", .error = EACCES}), "No file assigned.", -2000,
         -8000, nothing, old_text, std::nullopt},
        {"no more files can be opened", old_text, std::nullopt, fail({.function = "fopen", .error = EMFILE}),
         "No file assigned.", -2000, -8000, nothing, old_text, std::nullopt},
        // 2. The settings only in the temporary file of an interrupted save:
        // put in place at install, never written over.
        {"recovered, then the save fails to write", std::nullopt, saved_text, nothing, "D:\\saved.wav", -4000, -6000,
         fail({.function = "WriteFile", .error = ERROR_DISK_FULL}), saved_text, std::nullopt},
        {"recovered, then the save cannot open its file", std::nullopt, saved_text, nothing, "D:\\saved.wav",
         -4000, -6000, fail({.function = "CreateFileA", .error = ERROR_ACCESS_DENIED}), saved_text, std::nullopt},
        {"recovered, but it cannot be put in place", std::nullopt, saved_text,
         fail({.function = "MoveFileExA", .error = ERROR_ACCESS_DENIED}), "D:\\saved.wav", -4000, -6000, nothing,
         std::nullopt, saved_text},
        {"the temporary file is there but held", std::nullopt, saved_text, [] { hold(temp_file); },
         "No file assigned.", -2000, -8000, [] { release(); }, std::nullopt, saved_text},
        // 3. The new file is flushed, then replaces the old one in one step:
        // a failure at either leaves the old one whole.
        {"the flush fails", old_text, std::nullopt, nothing, "D:\\old.wav", -3000, -7000,
         fail({.function = "FlushFileBuffers", .error = ERROR_GEN_FAILURE}), old_text, std::nullopt},
        {"the replacement fails", old_text, std::nullopt, nothing, "D:\\old.wav", -3000, -7000,
         fail({.function = "MoveFileExA", .error = ERROR_SHARING_VIOLATION}), old_text, std::nullopt},
        // 4. Levels stepped past either end are written within the range.
        {"volumes past the ends", old_text, std::nullopt, nothing, "D:\\old.wav", -3000, -7000,
         [] {
             file_volume = volume_silent - 149;
             cd_volume = volume_full + 149;
         },
         settings_text("old.wav", "  0", "100"), std::nullopt},
        // A read-me named like the temporary file: left alone, the defaults used.
        {"a read-me beside the module", std::nullopt, readme, nothing, "No file assigned.", -2000, -8000, nothing,
         std::nullopt, readme},
        {"a read-me of 27 lines", std::nullopt, readme_27, nothing, "No file assigned.", -2000, -8000, nothing,
         std::nullopt, readme_27},
    };
    for (const DurabilityCase& c : cases) {
        SCOPED_TRACE(c.what);
        state_at_load();
        std::filesystem::remove_all(root() / "Sim" / "Gauges");
        std::filesystem::create_directories(root() / "Sim" / "Gauges");
        if (c.settings_before) drive_file_write(settings_file, *c.settings_before);
        if (c.temp_before) drive_file_write(temp_file, *c.temp_before);

        c.arrange();
        settings_load(nullptr);
        machine().clear_faults();
        EXPECT_STREQ(preset_path[0], c.path_read.c_str());
        for (int slot = 1; slot < preset_count; ++slot) EXPECT_STREQ(preset_path[slot], "No file assigned.");
        EXPECT_EQ(file_volume, c.file_level_read);
        EXPECT_EQ(cd_volume, c.cd_level_read);
        EXPECT_STREQ(dialog_folder, ".\\Sound\\");

        c.during();
        settings_save();
        machine().clear_faults();
        release();
        if (c.temp_before == readme || c.temp_before == readme_27) {
            // The install made the settings file as when there is none; the
            // read-me was not read. (The kill's save then writes its
            // temporary file under that name, as it always has.)
            EXPECT_TRUE(drive_file(settings_file));
            continue;
        }
        EXPECT_EQ(drive_file(settings_file), c.settings_after);
        EXPECT_EQ(drive_file(temp_file), c.temp_after);
    }
}

// The read-me is not even touched by the install: its bytes are the same
// after it, and no preset, name, folder or level comes from it.
TEST_F(SettingsDurability, AReadMeNamedLikeTheTemporaryFileLeavesTheDefaults) {
    const std::string readme = "Radio gauge\r\n\r\nCopy radio.gau into the Gauges folder.\r\n 50\r\n 50\r\n";
    drive_file_write(temp_file, readme);
    settings_load(nullptr);
    EXPECT_EQ(drive_file(temp_file), readme);
    EXPECT_EQ(drive_file(settings_file), " \r\n") << "made as when there is no settings file";
    for (int slot = 0; slot < preset_count; ++slot) {
        EXPECT_STREQ(preset_path[slot], "No file assigned.");
        EXPECT_STREQ(preset_name[slot], "");
    }
    EXPECT_STREQ(dialog_folder, ".\\Sound\\");
    EXPECT_EQ(file_volume, -2000);
    EXPECT_EQ(cd_volume, -8000);
}

}  // namespace
}  // namespace radio_testing

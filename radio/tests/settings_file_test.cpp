// The settings file: its name beside the module, its 27 lines read and
// written, the folder and volume lines, short and odd files, the first
// install, relative paths, a save that fails at any step, and a save
// interrupted between removing the old file and renaming the new one.
#include <gtest/gtest.h>

#include <cerrno>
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

void load() { settings_load(nullptr); }

std::vector<std::string> repeated(const std::string& line, int times) { return std::vector<std::string>(times, line); }

// --- the settings file's name

struct ModuleNameCase {
    std::string module;
    std::string settings;
    std::string temp;
};

TEST_F(SettingsTest, NamesTheSettingsFileAfterTheModule) {
    const std::vector<ModuleNameCase> cases = {
        {"D:\\Sim\\Gauges\\Radio.gau", "d:\\sim\\gauges\\radio.dat", "D:\\Sim\\Gauges\\Radio.txt"},
        {"D:\\Sim\\Gauges\\Radio.GAU", "d:\\sim\\gauges\\radio.dat", "D:\\Sim\\Gauges\\Radio.txt"},
        {"D:\\Sim\\Gauges\\Radio.gAu", "d:\\sim\\gauges\\radio.dat", "D:\\Sim\\Gauges\\Radio.txt"},
        {"D:\\X\\radio.dll", "d:\\x\\radio.dll.dat", "D:\\X\\radio.dll.txt"},
        {"D:\\X\\Radio.gau.old", "d:\\x\\radio.gau.old.dat", "D:\\X\\Radio.gau.old.txt"},
        {"D:\\X\\Radio.gaux", "d:\\x\\radio.gaux.dat", "D:\\X\\Radio.gaux.txt"},
        {"D:\\X\\gau", "d:\\x\\gau.dat", "D:\\X\\gau.txt"},
        {"D:\\X\\.gau", "d:\\x\\.dat", "D:\\X\\.txt"},
    };
    std::filesystem::create_directories(root() / "X");
    for (const ModuleNameCase& c : cases) {
        SCOPED_TRACE(c.module);
        std::filesystem::remove_all(root() / "X");
        std::filesystem::remove_all(root() / "Sim");
        std::filesystem::create_directories(root() / "X");
        std::filesystem::create_directories(root() / "Sim" / "Gauges");
        module_named(c.module);
        load();
        EXPECT_STREQ(settings_path, c.settings.c_str());
        EXPECT_STREQ(temp_settings_path, c.temp.c_str());
        // The first install makes the file under that name.
        EXPECT_EQ(drive_file(c.settings), " \r\n");
        settings_save();
        EXPECT_FALSE(drive_file(c.temp)) << "the temporary file replaced the settings file";
        EXPECT_TRUE(drive_file(c.settings));
    }
}

// Names of up to 255 characters fit; a settings file's name that would not
// fit, and a module name cut short, give no settings file at all.
TEST_F(SettingsTest, KeepsNoSettingsWhenTheNameDoesNotFit) {
    struct Case {
        std::string module;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"D:\\" + std::string(244, 'm') + ".dll", true},   // 251 + ".dat" = 255
        {"D:\\" + std::string(245, 'm') + ".dll", false},  // 252 + ".dat" = 256
        {"D:\\" + std::string(248, 'm') + ".gau", true},   // 255: the ending is replaced
        {"D:\\" + std::string(249, 'm') + ".gau", false},  // 256: the name comes back cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module.size());
        state_at_load();
        module_named(c.module);
        machine().clear_journal();
        load();
        EXPECT_EQ(settings_path[0] != '\0', c.kept);
        // Without a file every preset has none.
        for (const auto& path : preset_path) EXPECT_STREQ(path, "No file assigned.");
        settings_save();
        // Read, the temporary file looked for, made; then the save's own file.
        int opens = 0;
        for (const auto& entry : machine().journal()) opens += entry.function == "fopen" || entry.function == "CreateFileA";
        EXPECT_EQ(opens, c.kept ? 4 : 0);
        for (const auto& entry : std::filesystem::directory_iterator(root()))
            if (entry.path().filename().string().front() == 'm') std::filesystem::remove(entry.path());
    }
}

TEST_F(SettingsTest, KeepsNoSettingsWhenTheModuleNameCannotBeHad) {
    machine().plan_fault({.function = "GetModuleFileNameA", .error = ERROR_INVALID_HANDLE});
    machine().clear_journal();
    load();
    EXPECT_STREQ(module_path, "");
    for (const auto& path : preset_path) EXPECT_STREQ(path, "No file assigned.");
    settings_save();
    for (const auto& entry : machine().journal()) {
        EXPECT_NE(entry.function, "fopen") << describe(entry);
        EXPECT_NE(entry.function, "CreateFileA") << describe(entry);
    }
    EXPECT_TRUE(std::filesystem::is_empty(root() / "Sim" / "Gauges"));
}

// --- the format

TEST_F(SettingsTest, WritesTheExampleFileByteForByte) {
    load();
    std::filesystem::create_directories(root() / "Sound");
    write_file("Sound/tune.mp3", "ID3");
    text_set(preset_name[0], "tune.mp3");
    text_set(preset_path[0], "D:\\Sound\\tune.mp3");
    for (int slot = 1; slot < preset_count; ++slot) {
        text_set(preset_name[slot], "No file assigned.");
        text_set(preset_path[slot], "No file assigned.");
    }
    machine().clear_journal();
    settings_save();

    std::vector<std::string> lines = {"tune.mp3", ".\\Sound\\tune.mp3"};
    for (const std::string& line : repeated("No file assigned.", 22)) lines.push_back(line);
    lines.insert(lines.end(), {".\\Sound\\", " 80", " 20"});
    EXPECT_EQ(drive_file(settings_file), crlf_lines(lines));
    EXPECT_FALSE(drive_file(temp_file));

    // Written to the temporary file in one write, flushed to the disk and
    // closed; then it takes the old one's place in one step.
    const std::vector<std::string> journal = journal_lines();
    auto at = [&](const std::string& start) {
        for (std::size_t i = 0; i < journal.size(); ++i)
            if (journal[i].rfind(start, 0) == 0) return static_cast<int>(i);
        return -1;
    };
    const int open = at("CreateFileA(\"D:\\\\Sim\\\\Gauges\\\\Radio.txt\", 0x40000000, 0x0, 2, 0x80) = 0x");
    const int write = at("WriteFile(0x");
    const int flush = at("FlushFileBuffers(0x");
    const int close = at("CloseHandle(0x");
    const int move = at("MoveFileExA(\"D:\\\\Sim\\\\Gauges\\\\Radio.txt\", \"d:\\\\sim\\\\gauges\\\\radio.dat\", 0x9) = 1");
    EXPECT_GE(open, 0);
    EXPECT_GT(write, open);
    EXPECT_EQ(journal[write].substr(journal[write].find(',')), ", " + std::to_string(crlf_lines(lines).size()) + ") = 1 " + std::to_string(crlf_lines(lines).size()) + " bytes");
    EXPECT_GT(flush, write);
    EXPECT_GT(close, flush);
    EXPECT_GT(move, close);
    EXPECT_EQ(at("remove("), -1);
    EXPECT_EQ(at("rename("), -1);
    EXPECT_EQ(at("GetCurrentDirectoryA"), 0);
    EXPECT_TRUE(at("PathRelativePathToA(\"D:\\\\\", 0x10, \"D:\\\\Sound\\\\tune.mp3\", 0x80) = 1") > 0);
}

TEST_F(SettingsTest, ReadsEveryItem) {
    std::filesystem::create_directories(root() / "Music");
    std::vector<std::string> lines = settings_lines({{"tune.mp3", ".\\Sound\\tune.mp3"}, {"b.wav", "D:\\b.wav"}},
                                                    ".\\Music\\", " 75", "100");
    lines[22] = "AM 6";
    lines[23] = "E:\\am6.wma";
    drive_file_write(settings_file, crlf_lines(lines));
    load();
    EXPECT_STREQ(preset_name[0], "tune.mp3");
    EXPECT_STREQ(preset_path[0], ".\\Sound\\tune.mp3");
    EXPECT_STREQ(preset_name[1], "b.wav");
    EXPECT_STREQ(preset_path[1], "D:\\b.wav");
    for (int slot = 2; slot < 11; ++slot) {
        EXPECT_STREQ(preset_name[slot], "No file assigned.");
        EXPECT_STREQ(preset_path[slot], "No file assigned.");
    }
    EXPECT_STREQ(preset_name[11], "AM 6");
    EXPECT_STREQ(preset_path[11], "E:\\am6.wma");
    for (int slot = 0; slot < preset_count; ++slot) EXPECT_STREQ(preset_saved_name[slot], preset_name[slot]);
    EXPECT_STREQ(dialog_folder, ".\\Music\\");
    EXPECT_EQ(file_volume, 75 * 100 - 10000);
    EXPECT_EQ(cd_volume, 0);
    // Reading changes nothing on the drive.
    EXPECT_EQ(drive_file(settings_file), crlf_lines(lines));
}

struct VolumeReadCase {
    std::vector<std::string> lines;  // lines 26 and 27, or fewer when the file ends sooner
    std::int32_t file_level, cd_level;
};

TEST_F(SettingsTest, ReadsTheVolumeLines) {
    const std::vector<VolumeReadCase> cases = {
        {{" 75", "100"}, -2500, 0},
        {{" 80", " 20"}, -2000, -8000},
        {{"100", "  0"}, 0, -10000},
        {{"0", "1"}, -10000, -9900},
        {{"letters", "20 percent"}, -10000, -8000},  // no number reads as 0 percent, which is kept
        {{"-1", "101"}, -1000, -8000},               // out of range: the defaults, 90 and 20 percent
        {{" 80x", "+50"}, -2000, -5000},
        {{"99999999999", "-99999999999"}, -1000, -8000},
        {{"", ""}, -1000, -8000},  // empty lines count as not read
        {{"", " 30"}, -1000, -7000},
        {{" 30"}, -7000, -8000},  // the file ends: the defaults
        {{}, -1000, -8000},
    };
    for (const VolumeReadCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.lines));
        state_at_load();
        file_volume = cd_volume = -1234;
        std::vector<std::string> lines = settings_lines({}, ".\\Sound\\", "", "");
        lines.resize(25);
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        drive_file_write(settings_file, crlf_lines(lines));
        load();
        EXPECT_EQ(file_volume, c.file_level);
        EXPECT_EQ(cd_volume, c.cd_level);
    }
}

struct VolumeWriteCase {
    std::int32_t level;
    std::string line;
    std::int32_t file_level_read, cd_level_read;  // what the next install makes of the line
};

TEST_F(SettingsTest, WritesTheVolumeLevelsAsPercentages) {
    const std::vector<VolumeWriteCase> cases = {
        {-2000, " 80", -2000, -2000},
        {-8000, " 20", -8000, -8000},
        {-9950, "  0", -10000, -10000},  // truncated toward zero
        {-10000, "  0", -10000, -10000},
        {-150, " 98", -200, -200},
        {0, "100", 0, 0},
        // The volume buttons step up to 149 past either end: the level is
        // written within the range, so the next install reads it back.
        {-10100, "  0", -10000, -10000},
        {-10149, "  0", -10000, -10000},
        {100, "100", 0, 0},
        {149, "100", 0, 0},
    };
    load();
    for (const VolumeWriteCase& c : cases) {
        SCOPED_TRACE(c.level);
        file_volume = cd_volume = c.level;
        settings_save();
        const std::vector<std::string> lines = drive_file_lines(settings_file);
        ASSERT_EQ(lines.size(), 27u);
        EXPECT_EQ(lines[25], c.line);
        EXPECT_EQ(lines[26], c.line);
        load();
        EXPECT_EQ(file_volume, c.file_level_read);
        EXPECT_EQ(cd_volume, c.cd_level_read);
    }
}

// --- short and odd files

TEST_F(SettingsTest, ReadsALineOfOneSpaceAtTheFirstInstall) {
    drive_file_write(settings_file, " \r\n");
    text_set(preset_name[3], "kept");
    load();
    EXPECT_STREQ(preset_name[0], " ");
    EXPECT_STREQ(preset_saved_name[0], " ");
    EXPECT_STREQ(preset_path[0], "");
    EXPECT_STREQ(preset_name[3], "kept");
    for (int slot = 1; slot < preset_count; ++slot) EXPECT_STREQ(preset_path[slot], "");
    EXPECT_STREQ(dialog_folder, ".\\Sound\\");
    EXPECT_EQ(file_volume, -1000);
    EXPECT_EQ(cd_volume, -8000);
}

TEST_F(SettingsTest, KeepsTheItemsPastTheEndOfAShortFile) {
    std::vector<std::string> lines = settings_lines({{"one", "D:\\1.wav"}, {"two", "D:\\2.wav"}}, "D:\\", "10", "10");
    lines.resize(3);  // the first slot and the second slot's name
    drive_file_write(settings_file, crlf_lines(lines));
    text_set(preset_path[1], "kept path");
    text_set(preset_name[2], "kept name");
    load();
    EXPECT_STREQ(preset_name[0], "one");
    EXPECT_STREQ(preset_path[0], "D:\\1.wav");
    EXPECT_STREQ(preset_name[1], "two");
    EXPECT_STREQ(preset_saved_name[1], "two");
    EXPECT_STREQ(preset_path[1], "kept path");
    EXPECT_STREQ(preset_name[2], "kept name");
    EXPECT_STREQ(preset_saved_name[2], "kept name");
    EXPECT_STREQ(dialog_folder, ".\\Sound\\");
    EXPECT_EQ(file_volume, -1000);
    EXPECT_EQ(cd_volume, -8000);
}

// An empty line is an empty item, and the lines after it are read as usual.
TEST_F(SettingsTest, ReadsAnEmptyLineAsAnEmptyItem) {
    std::filesystem::create_directories(root() / "Music");
    struct Case {
        int line;  // from 1
        int slot;
        bool name;
    };
    for (const Case c : {Case{1, 0, true}, Case{2, 0, false}, Case{7, 3, true}, Case{24, 11, false}}) {
        SCOPED_TRACE(c.line);
        state_at_load();
        std::vector<std::string> lines;
        for (int slot = 0; slot < preset_count; ++slot) {
            lines.push_back("name " + std::to_string(slot));
            lines.push_back("D:\\" + std::to_string(slot) + ".wav");
        }
        lines.insert(lines.end(), {"D:\\Music\\", " 40", " 60"});
        lines[c.line - 1] = "";
        drive_file_write(settings_file, crlf_lines(lines));
        text_set(c.name ? preset_name[c.slot] : preset_path[c.slot], "before");
        load();
        for (int slot = 0; slot < preset_count; ++slot) {
            const bool empty_name = c.name && slot == c.slot, empty_path = !c.name && slot == c.slot;
            EXPECT_EQ(preset_name[slot], empty_name ? "" : "name " + std::to_string(slot));
            EXPECT_EQ(preset_saved_name[slot], empty_name ? "" : "name " + std::to_string(slot));
            EXPECT_EQ(preset_path[slot], empty_path ? "" : "D:\\" + std::to_string(slot) + ".wav");
        }
        EXPECT_STREQ(dialog_folder, "D:\\Music\\");
        EXPECT_EQ(file_volume, -6000);
        EXPECT_EQ(cd_volume, -4000);
    }
}

TEST_F(SettingsTest, KeepsTheFolderForAnEmptyFolderLine) {
    drive_file_write(settings_file, crlf_lines(settings_lines({}, "", " 40", " 60")));
    machine().clear_journal();
    load();
    EXPECT_STREQ(dialog_folder, ".\\Sound\\");
    EXPECT_EQ(file_volume, -6000);
    EXPECT_EQ(cd_volume, -4000);
    for (const auto& entry : machine().journal()) EXPECT_NE(entry.function, "CreateDirectoryA");
}

// A line of more than 255 characters keeps its first 255; the next item
// comes from the next line.
TEST_F(SettingsTest, CutsLongLinesAt255Characters) {
    std::vector<std::string> lines = settings_lines({{std::string(300, 'n'), std::string(255, 'p')},
                                                     {std::string(256, 'q'), "D:\\2.wav"}},
                                                    std::string(1000, 'f'), " 40", " 60");
    drive_file_write(settings_file, crlf_lines(lines));
    load();
    EXPECT_EQ(preset_name[0], std::string(255, 'n'));
    EXPECT_EQ(preset_saved_name[0], std::string(255, 'n'));
    EXPECT_EQ(preset_path[0], std::string(255, 'p'));
    EXPECT_EQ(preset_name[1], std::string(255, 'q'));
    EXPECT_STREQ(preset_path[1], "D:\\2.wav");
    EXPECT_STREQ(preset_name[2], "No file assigned.");
    // A folder of that name cannot be made, so the line is taken.
    EXPECT_EQ(dialog_folder, std::string(255, 'f'));
    EXPECT_EQ(file_volume, -6000);
    EXPECT_EQ(cd_volume, -4000);
}

TEST_F(SettingsTest, ReadsLinesEndedByALineFeedAlone) {
    std::string content = "n0\np0\r\nn1\rwith a return\n";
    for (int line = 4; line <= 24; ++line) content += "x\n";
    content += "\n 40\n 55";  // an empty folder line; the last line has no line end
    drive_file_write(settings_file, content);
    load();
    EXPECT_STREQ(preset_name[0], "n0");
    EXPECT_STREQ(preset_path[0], "p0");
    EXPECT_STREQ(preset_name[1], "n1\rwith a return");
    EXPECT_STREQ(preset_path[1], "x");
    EXPECT_STREQ(preset_path[11], "x");
    EXPECT_STREQ(dialog_folder, ".\\Sound\\");
    EXPECT_EQ(file_volume, -6000);
    EXPECT_EQ(cd_volume, -4500);
}

// Ctrl-Z ends the text of a file read in text mode.
TEST_F(SettingsTest, StopsAtTheEndOfTextMark) {
    drive_file_write(settings_file, "n0\r\np0\r\n\x1An1\r\np1\r\n");
    text_set(preset_name[1], "kept");
    load();
    EXPECT_STREQ(preset_name[0], "n0");
    EXPECT_STREQ(preset_path[0], "p0");
    EXPECT_STREQ(preset_name[1], "kept");
}

// --- the folder line

struct FolderLineCase {
    std::string line;
    std::string folder_made;  // made before the install, below D: ("" none)
    std::string dialog_folder;
};

TEST_F(SettingsTest, TakesTheFolderLineOnlyForAFolderThatExists) {
    const std::vector<FolderLineCase> cases = {
        {"D:\\Music\\", "Music", "D:\\Music\\"},
        {"d:\\music", "Music", "d:\\music"},
        {".\\Music\\", "Music", ".\\Music\\"},
        {"D:\\Nowhere\\", "", ".\\Sound\\"},
        {".\\Nowhere", "", ".\\Sound\\"},
        // A folder that cannot be made at all is taken as it is.
        {"D:\\No\\Such\\", "", "D:\\No\\Such\\"},
        {"Q:\\Music\\", "", "Q:\\Music\\"},
    };
    for (const FolderLineCase& c : cases) {
        SCOPED_TRACE(c.line);
        state_at_load();
        std::filesystem::remove_all(root() / "Music");
        if (!c.folder_made.empty()) std::filesystem::create_directories(root() / c.folder_made);
        drive_file_write(settings_file, crlf_lines(settings_lines({}, c.line, " 80", " 20")));
        load();
        EXPECT_EQ(dialog_folder, c.dialog_folder);
        // A folder made to see whether it existed is gone again.
        EXPECT_FALSE(std::filesystem::exists(root() / "Nowhere"));
        EXPECT_FALSE(std::filesystem::exists(root() / "No"));
    }
    // The last: the folder could not be made, and nothing was removed.
    machine().clear_journal();
    load();
    bool refused = false, removed = false;
    for (const std::string& line : journal_lines()) {
        refused = refused || line.rfind("CreateDirectoryA(\"Q:\\\\Music\\\\\") = 0", 0) == 0;
        removed = removed || line.rfind("RemoveDirectoryA", 0) == 0;
    }
    EXPECT_TRUE(refused);
    EXPECT_FALSE(removed);
}

TEST_F(SettingsTest, RemovesTheFolderItMadeToTest) {
    drive_file_write(settings_file, crlf_lines(settings_lines({}, "D:\\Nowhere\\", " 80", " 20")));
    machine().clear_journal();
    load();
    const std::vector<std::string> journal = journal_lines();
    std::vector<std::string> folder_calls;
    for (const std::string& line : journal)
        if (line.find("Directory") != std::string::npos) folder_calls.push_back(line);
    EXPECT_EQ(folder_calls, (std::vector<std::string>{"CreateDirectoryA(\"D:\\\\Nowhere\\\\\") = 1",
                                                      "RemoveDirectoryA(\"D:\\\\Nowhere\\\\\") = 1"}));
}

// --- the first install

TEST_F(SettingsTest, MakesTheFileAtTheFirstInstall) {
    text_set(preset_name[2], "kept");
    std::strcpy(dialog_folder, "D:\\Kept\\");
    file_volume = -3000;
    cd_volume = -7000;
    load();
    EXPECT_EQ(drive_file(settings_file), " \r\n");
    for (const auto& path : preset_path) EXPECT_STREQ(path, "No file assigned.");
    EXPECT_STREQ(preset_name[2], "kept");
    EXPECT_STREQ(preset_saved_name[2], "");
    EXPECT_STREQ(dialog_folder, "D:\\Kept\\");
    EXPECT_EQ(file_volume, -3000);
    EXPECT_EQ(cd_volume, -7000);
}

TEST_F(SettingsTest, SetsThePathsWhenTheFileCannotBeMade) {
    machine().plan_fault({.function = "fopen", .from_then_on = true, .argument_pattern = "a+", .error = EACCES});
    machine().clear_journal();
    load();
    for (const auto& path : preset_path) EXPECT_STREQ(path, "No file assigned.");
    EXPECT_FALSE(drive_file(settings_file));
    std::vector<std::string> opens;
    for (const std::string& line : journal_lines())
        if (line.rfind("fopen", 0) == 0) opens.push_back(line.substr(0, line.find(')') + 1));
    // The settings file is not there for reading, nor the temporary file,
    // and it cannot be made.
    EXPECT_EQ(opens, (std::vector<std::string>{"fopen(\"d:\\\\sim\\\\gauges\\\\radio.dat\", \"r\")",
                                               "fopen(\"D:\\\\Sim\\\\Gauges\\\\Radio.txt\", \"r\")",
                                               "fopen(\"d:\\\\sim\\\\gauges\\\\radio.dat\", \"a+\")"}));
}

// --- a save interrupted after the old file was removed

TEST_F(SettingsTest, ReadsTheTemporaryFileWhenTheSettingsFileIsMissing) {
    write_file("saved.wav", "RIFF");
    const std::vector<std::string> lines = settings_lines({{"saved.wav", "D:\\saved.wav"}}, ".\\Sound\\", " 70", " 30");
    drive_file_write(temp_file, crlf_lines(lines));
    machine().clear_journal();
    load();
    EXPECT_STREQ(preset_name[0], "saved.wav");
    EXPECT_STREQ(preset_path[0], "D:\\saved.wav");
    EXPECT_STREQ(preset_path[1], "No file assigned.");
    EXPECT_EQ(file_volume, -3000);
    EXPECT_EQ(cd_volume, -7000);
    // The install puts the file in place of the settings file, so the save
    // does not write over what it read.
    EXPECT_FALSE(drive_file(temp_file));
    EXPECT_EQ(drive_file(settings_file), crlf_lines(lines));
    settings_save();
    EXPECT_FALSE(drive_file(temp_file));
    EXPECT_EQ(drive_file(settings_file),
              crlf_lines(settings_lines({{"saved.wav", ".\\saved.wav"}}, ".\\Sound\\", " 70", " 30")));
}

TEST_F(SettingsTest, ReadsTheSettingsFileWhenBothAreThere) {
    drive_file_write(settings_file, crlf_lines(settings_lines({{"settings", "D:\\s.wav"}}, "D:\\", " 70", " 30")));
    drive_file_write(temp_file, crlf_lines(settings_lines({{"temporary", "D:\\t.wav"}}, "D:\\", " 10", " 10")));
    load();
    EXPECT_STREQ(preset_name[0], "settings");
    EXPECT_EQ(file_volume, -3000);
}

// --- relative paths

struct RelativePathCase {
    std::string current_directory;
    std::string stored;
    std::string written;
};

TEST_F(SettingsTest, WritesPathsRelativeToTheCurrentDirectoryWhenTheyNameAFile) {
    std::filesystem::create_directories(root() / "Other");
    ASSERT_TRUE(machine().map_drive('E', (root() / "Other").string()));
    write_file("Sound/tune.mp3", "ID3");
    write_file("Music/a.wav", "RIFF");
    write_file("Other/b.wav", "RIFF");
    std::filesystem::create_directories(root() / "Sim" / "Deep");
    const std::vector<RelativePathCase> cases = {
        {"D:\\", "D:\\Sound\\tune.mp3", ".\\Sound\\tune.mp3"},
        {"D:\\", "d:\\sound\\TUNE.mp3", ".\\sound\\TUNE.mp3"},
        {"D:\\Sim", "D:\\Music\\a.wav", "..\\Music\\a.wav"},
        {"D:\\Sim\\Deep", "D:\\Music\\a.wav", "..\\..\\Music\\a.wav"},
        {"D:\\Music", "D:\\Music\\a.wav", ".\\a.wav"},
        {"D:\\", "D:\\Sound\\gone.mp3", "D:\\Sound\\gone.mp3"},  // no such file: as stored
        {"D:\\", "E:\\b.wav", "E:\\b.wav"},                      // another drive: no relative form
        {"D:\\", ".\\Sound\\tune.mp3", ".\\Sound\\tune.mp3"},
        {"D:\\", "No file assigned.", "No file assigned."},
        {"D:\\", "CLICK_RCD", "CLICK_RCD"},
        {"D:\\", "", ""},
    };
    load();
    for (const RelativePathCase& c : cases) {
        SCOPED_TRACE(c.current_directory + " " + c.stored);
        ASSERT_TRUE(machine().set_current_directory(c.current_directory));
        text_set(preset_path[5], c.stored);
        settings_save();
        EXPECT_STREQ(current_directory, c.current_directory.c_str());
        const std::vector<std::string> lines = drive_file_lines(settings_file);
        ASSERT_EQ(lines.size(), 27u);
        EXPECT_EQ(lines[11], c.written);
        EXPECT_EQ(lines[13], "No file assigned.");
    }
}

TEST_F(SettingsTest, WritesTheFolderRelativeToTheCurrentDirectoryWhenItExists) {
    std::filesystem::create_directories(root() / "Other" / "Music");
    ASSERT_TRUE(machine().map_drive('E', (root() / "Other").string()));
    std::filesystem::create_directories(root() / "Music" / "Rock");
    const std::vector<RelativePathCase> cases = {
        {"D:\\", "D:\\Music\\Rock\\", ".\\Music\\Rock\\"},
        {"D:\\Sim", "D:\\Music\\", "..\\Music\\"},
        {"D:\\", "D:\\Gone\\", "D:\\Gone\\"},
        {"D:\\", "E:\\Music\\", "E:\\Music\\"},
        {"D:\\", ".\\Sound\\", ".\\Sound\\"},
    };
    load();
    for (const RelativePathCase& c : cases) {
        SCOPED_TRACE(c.current_directory + " " + c.stored);
        ASSERT_TRUE(machine().set_current_directory(c.current_directory));
        std::strcpy(dialog_folder, c.stored.c_str());
        settings_save();
        const std::vector<std::string> lines = drive_file_lines(settings_file);
        ASSERT_EQ(lines.size(), 27u);
        EXPECT_EQ(lines[24], c.written);
    }
}

TEST_F(SettingsTest, WritesTheNameReadAtInstallForAFileNotFound) {
    load();
    text_set(preset_name[0], "File not found.");
    text_set(preset_saved_name[0], "tune.mp3");
    text_set(preset_path[0], "D:\\Sound\\gone.mp3");
    text_set(preset_name[1], "File not found.");
    text_set(preset_saved_name[1], "");
    text_set(preset_name[2], "file not found.");
    text_set(preset_saved_name[2], "other");
    settings_save();
    const std::string content = drive_file(settings_file).value_or("");
    EXPECT_EQ(content.rfind("tune.mp3\r\nD:\\Sound\\gone.mp3\r\n\r\nNo file assigned.\r\nfile not found.\r\n", 0), 0u)
        << content;
}

// --- round trips

TEST_F(SettingsTest, KeepsWhatWasChangedFromOneInstallToTheNext) {
    std::filesystem::create_directories(root() / "Music");
    write_file("Music/new.wav", "RIFF");
    const std::vector<std::string> first =
        settings_lines({{"tune.mp3", "D:\\Sound\\tune.mp3"}, {"b.wav", "E:\\b.wav"}}, ".\\Sound\\", " 80", " 20");
    drive_file_write(settings_file, crlf_lines(first));
    load();
    text_set(preset_name[4], "new.wav");
    text_set(preset_path[4], "D:\\Music\\new.wav");
    std::strcpy(dialog_folder, "D:\\Music\\");
    file_volume = -3500;
    cd_volume = -6050;
    settings_save();
    const std::string saved = drive_file(settings_file).value_or("");

    state_at_load();
    load();
    EXPECT_STREQ(preset_name[0], "tune.mp3");
    EXPECT_STREQ(preset_path[0], "D:\\Sound\\tune.mp3");  // no such file: kept as stored
    EXPECT_STREQ(preset_name[1], "b.wav");
    EXPECT_STREQ(preset_path[1], "E:\\b.wav");
    EXPECT_STREQ(preset_name[4], "new.wav");
    EXPECT_STREQ(preset_saved_name[4], "new.wav");
    EXPECT_STREQ(preset_path[4], ".\\Music\\new.wav");
    EXPECT_STREQ(dialog_folder, ".\\Music\\");
    EXPECT_EQ(file_volume, -3500);
    EXPECT_EQ(cd_volume, -6100);  // whole percent
    // And saved again, unchanged, the file is the same.
    settings_save();
    EXPECT_EQ(drive_file(settings_file), saved);
}

// --- failures

struct SaveFaultCase {
    FaultRule rule;
    bool new_settings_read;  // else the old settings are read at the next install
    std::string path_read;   // slot 0's path then
    std::string folder_read;
    bool temp_left;
};

// Whichever step of the save fails, the next install finds settings, old or
// new, whole; and the next save that succeeds puts the new ones in place.
TEST_F(SettingsTest, LeavesSettingsToReadWhateverStepOfTheSaveFails) {
    std::filesystem::create_directories(root() / "Music");
    write_file("Sound/new.wav", "RIFF");
    const std::vector<SaveFaultCase> cases = {
        {{.function = "GetCurrentDirectoryA", .error = ERROR_ACCESS_DENIED}, true, "D:\\Sound\\new.wav", "D:\\Music\\",
         false},
        {{.function = "CreateFileA", .error = ERROR_ACCESS_DENIED}, false, "D:\\old.wav", "D:\\", false},
        {{.function = "CreateFileA", .error = ERROR_DISK_FULL}, false, "D:\\old.wav", "D:\\", false},
        {{.function = "WriteFile", .error = ERROR_DISK_FULL}, false, "D:\\old.wav", "D:\\", false},
        {{.function = "FlushFileBuffers", .error = ERROR_GEN_FAILURE}, false, "D:\\old.wav", "D:\\", false},
        {{.function = "PathRelativePathToA", .error = ERROR_INVALID_PARAMETER}, true, "D:\\Sound\\new.wav", ".\\Music\\",
         false},
        {{.function = "PathRelativePathToA", .nth = 13, .error = ERROR_INVALID_PARAMETER}, true, ".\\Sound\\new.wav",
         "D:\\Music\\", false},
        {{.function = "PathFileExistsA", .error = ERROR_ACCESS_DENIED}, true, "D:\\Sound\\new.wav", ".\\Music\\", false},
        {{.function = "PathIsDirectoryA", .error = ERROR_ACCESS_DENIED}, true, ".\\Sound\\new.wav", "D:\\Music\\", false},
        {{.function = "MoveFileExA", .error = ERROR_ACCESS_DENIED}, false, "D:\\old.wav", "D:\\", false},
        {{.function = "MoveFileExA", .error = ERROR_SHARING_VIOLATION}, false, "D:\\old.wav", "D:\\", false},
    };
    const std::string old_settings = crlf_lines(settings_lines({{"old.wav", "D:\\old.wav"}}, "D:\\", " 10", " 10"));
    for (const SaveFaultCase& c : cases) {
        SCOPED_TRACE(c.rule.function + " " + std::to_string(c.rule.nth) + " " + std::to_string(c.rule.error));
        state_at_load();
        std::filesystem::remove(root() / "Sim" / "Gauges" / "Radio.txt");
        drive_file_write(settings_file, old_settings);
        load();
        text_set(preset_name[0], "new.wav");
        text_set(preset_path[0], "D:\\Sound\\new.wav");
        std::strcpy(dialog_folder, "D:\\Music\\");
        file_volume = -5000;
        cd_volume = -6000;

        const std::uint64_t injected = machine().injected_faults();
        machine().plan_fault(c.rule);
        settings_save();
        EXPECT_EQ(machine().injected_faults(), injected + 1);
        machine().clear_faults();
        EXPECT_EQ(drive_file(temp_file).has_value(), c.temp_left);

        state_at_load();
        load();
        EXPECT_STREQ(preset_name[0], c.new_settings_read ? "new.wav" : "old.wav");
        EXPECT_EQ(preset_path[0], c.path_read);
        EXPECT_EQ(dialog_folder, c.folder_read);
        EXPECT_EQ(file_volume, c.new_settings_read ? -5000 : -9000);
        EXPECT_EQ(cd_volume, c.new_settings_read ? -6000 : -9000);
        for (int slot = 1; slot < preset_count; ++slot) EXPECT_STREQ(preset_path[slot], "No file assigned.");

        // The next save goes through.
        text_set(preset_name[0], "new.wav");
        text_set(preset_path[0], "D:\\Sound\\new.wav");
        std::strcpy(dialog_folder, "D:\\Music\\");
        file_volume = -5000;
        cd_volume = -6000;
        settings_save();
        EXPECT_FALSE(drive_file(temp_file));
        EXPECT_EQ(drive_file(settings_file),
                  crlf_lines(settings_lines({{"new.wav", ".\\Sound\\new.wav"}}, ".\\Music\\", " 50", " 40")));
    }
}

// A temporary file that cannot be written in full (here it leads to a
// device that is always full) does not replace the settings, and is not
// left behind to be taken for an interrupted save.
TEST_F(SettingsTest, KeepsTheSettingsWhenTheTemporaryFileCannotBeWritten) {
    const std::string old_settings = crlf_lines(settings_lines({{"old.wav", "D:\\old.wav"}}, ".\\Sound\\", " 10", " 20"));
    drive_file_write(settings_file, old_settings);
    load();
    text_set(preset_name[0], "new.wav");
    std::filesystem::create_symlink("/dev/full", root() / "Sim" / "Gauges" / "Radio.txt");
    machine().clear_journal();
    settings_save();
    EXPECT_EQ(drive_file(settings_file), old_settings);
    EXPECT_FALSE(std::filesystem::is_symlink(root() / "Sim" / "Gauges" / "Radio.txt"));
    // Opened, written short, closed, removed; the settings file untouched.
    std::vector<std::string> file_calls;
    for (const std::string& line : journal_lines())
        if (line.rfind("CreateFileA", 0) == 0 || line.rfind("WriteFile", 0) == 0 || line.rfind("Flush", 0) == 0 ||
            line.rfind("CloseHandle", 0) == 0 || line.rfind("MoveFileExA", 0) == 0 || line.rfind("DeleteFileA", 0) == 0)
            file_calls.push_back(line.substr(0, line.find('(')));
    EXPECT_EQ(file_calls, (std::vector<std::string>{"CreateFileA", "WriteFile", "CloseHandle", "DeleteFileA"}));
}

// A failure while the folder is tested at install: a folder that cannot be
// made is taken as it is; one that was made and cannot be removed stays.
TEST_F(SettingsTest, TakesTheFolderLineWhenItsFolderCannotBeMade) {
    drive_file_write(settings_file, crlf_lines(settings_lines({}, "D:\\Nowhere\\", " 80", " 20")));
    machine().plan_fault({.function = "CreateDirectoryA", .error = ERROR_ACCESS_DENIED});
    load();
    EXPECT_STREQ(dialog_folder, "D:\\Nowhere\\");
    EXPECT_FALSE(std::filesystem::exists(root() / "Nowhere"));

    state_at_load();
    machine().plan_fault({.function = "RemoveDirectoryA", .error = ERROR_ACCESS_DENIED});
    load();
    EXPECT_STREQ(dialog_folder, ".\\Sound\\");
    EXPECT_EQ(file_volume, -2000);
}

}  // namespace
}  // namespace radio_testing

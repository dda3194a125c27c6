// The presets' files: their check at install through the file player's
// preparation, and the assignment of a file through the open-file dialog.
// The preparation is the tests' own (media_prepare_double): it renders the
// names a test lists and records every call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/machine/machine.h"
#include "radio/audio_file_dialog.h"
#include "radio/preset_assign.h"
#include "radio/radio_state.h"
#include "radio/settings_file.h"
#include "radio/tests/media_prepare_double.h"
#include "radio/tests/settings_fixture.h"

namespace radio_testing {
namespace {

using winsim::ModalKind;
namespace media = media_prepare_double;

class PresetFiles : public SettingsTest {
protected:
    static void answer(const std::string& path) {
        machine().queue_answer({.kind = ModalKind::open_file, .path = path});
    }
    static void cancel() { machine().queue_answer({.kind = ModalKind::open_file, .path = std::nullopt}); }
};

struct ValidateCase {
    std::string path;
    std::string name;  // as read from the settings
    bool renders;
    std::string name_after;
};

TEST_F(PresetFiles, PreparesEveryPresetAndNamesThoseThatCannotPlay) {
    const std::vector<ValidateCase> cases = {
        {"D:\\a.wav", "a.wav", true, "a.wav"},
        {"No file assigned.", "No file assigned.", false, "No file assigned."},
        {"D:\\gone.wav", "gone.wav", false, "File not found."},
        {"", "", false, "File not found."},
        {"no file assigned.", "x", false, "File not found."},  // only the exact text is no file
        {"CLICK_RCD", "click", true, "click"},                 // a resource, played from its own path
        {".\\Sound\\tune.mp3", "tune.mp3", true, "tune.mp3"},
        {"No file assigned.", "", false, "No file assigned."},
        {"E:\\b.wma", "b.wma", false, "File not found."},
        {"D:\\c.mid", "c.mid", true, "c.mid"},
        {"D:\\d.mp3", "File not found.", true, "File not found."},
        {"D:\\e.wav", "e.wav", false, "File not found."},
    };
    ASSERT_EQ(cases.size(), static_cast<std::size_t>(preset_count));
    for (int slot = 0; slot < preset_count; ++slot) {
        text_set(preset_path[slot], cases[slot].path);
        text_set(preset_name[slot], cases[slot].name);
        text_set(preset_saved_name[slot], cases[slot].name);
        if (cases[slot].renders && cases[slot].path != "CLICK_RCD") media::add_file(cases[slot].path);
    }
    media::add_resource("CLICK_RCD", "D:\\Temp\\Res1.tmp");
    presets_validate();

    // FM 1 to 6, then AM 1 to 6, each from the slot's own path.
    const std::vector<media::Preparation>& preparations = media::preparations();
    ASSERT_EQ(preparations.size(), static_cast<std::size_t>(preset_count));
    for (int slot = 0; slot < preset_count; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(preparations[slot].name, preset_path[slot]);
        EXPECT_EQ(preset_name[slot], cases[slot].name_after);
        EXPECT_EQ(preset_saved_name[slot], cases[slot].name);
        EXPECT_EQ(preset_path[slot], cases[slot].path);
        if (!cases[slot].renders)
            EXPECT_EQ(preset_playable[slot], nullptr);
        else if (cases[slot].path == "CLICK_RCD")
            EXPECT_STREQ(preset_playable[slot], "D:\\Temp\\Res1.tmp");
        else
            EXPECT_EQ(preset_playable[slot], preset_path[slot]);
    }
}

// At the first install the file holds one line with a space, so every
// path is empty: all twelve presets are not found. Whatever is assigned
// then is found again at the next install, though the file written holds
// empty lines before it.
TEST_F(PresetFiles, KeepsAnAssignmentMadeAfterTheFirstInstall) {
    drive_file_write(settings_file, " \r\n");
    settings_load(nullptr);
    presets_validate();
    for (int slot = 0; slot < preset_count; ++slot) {
        EXPECT_STREQ(preset_name[slot], "File not found.");
        EXPECT_EQ(preset_playable[slot], nullptr);
    }

    write_file("Music/song.mp3", "ID3");
    media::add_file("D:\\Music\\song.mp3");
    answer("D:\\Music\\song.mp3");
    EXPECT_EQ(preset_assign(8), preset_path[8]);
    settings_save();

    state_at_load();
    media::reset();
    media::add_file(".\\Music\\song.mp3");
    settings_load(nullptr);
    presets_validate();
    EXPECT_STREQ(preset_saved_name[0], " ");  // written back as read
    EXPECT_STREQ(preset_name[8], "song.mp3");
    EXPECT_STREQ(preset_path[8], ".\\Music\\song.mp3");
    EXPECT_EQ(preset_playable[8], preset_path[8]);
    EXPECT_STREQ(dialog_folder, ".\\Music\\");
    for (int slot = 0; slot < preset_count; ++slot) {
        if (slot == 8) continue;
        EXPECT_STREQ(preset_name[slot], "File not found.") << slot;
    }
}

TEST_F(PresetFiles, AssignsAChosenFileThatPlays) {
    write_file("Music/Rock/song.mp3", "ID3");
    media::add_file("D:\\Music\\Rock\\song.mp3");
    text_set(preset_path[9], "D:\\old.wav");
    text_set(preset_name[9], "old.wav");
    text_set(preset_saved_name[9], "old.wav");
    answer("D:\\Music\\Rock\\song.mp3");
    const char* playing = preset_assign(9);

    EXPECT_STREQ(preset_path[9], "D:\\Music\\Rock\\song.mp3");
    EXPECT_STREQ(preset_name[9], "song.mp3");
    EXPECT_STREQ(preset_saved_name[9], "old.wav");
    EXPECT_STREQ(dialog_folder, "D:\\Music\\Rock\\");
    // The chosen file is prepared, then the slot's own copy, which is what plays.
    const std::vector<media::Preparation>& preparations = media::preparations();
    ASSERT_EQ(preparations.size(), 2u);
    EXPECT_EQ(preparations[0].name, dialog_path);
    EXPECT_EQ(preparations[0].text, "D:\\Music\\Rock\\song.mp3");
    EXPECT_EQ(preparations[1].name, preset_path[9]);
    EXPECT_EQ(playing, preset_path[9]);
    EXPECT_EQ(preset_playable[9], preset_path[9]);
    for (int slot = 0; slot < preset_count; ++slot) {
        if (slot == 9) continue;
        EXPECT_STREQ(preset_path[slot], "") << slot;
    }
}

TEST_F(PresetFiles, KeepsTheOldAssignmentWhenTheChosenFileCannotPlay) {
    write_file("Docs/notes.txt", "text");
    text_set(preset_path[0], "D:\\old.wav");
    text_set(preset_name[0], "old.wav");
    preset_playable[0] = preset_path[0];
    answer("D:\\Docs\\notes.txt");
    EXPECT_EQ(preset_assign(0), nullptr);
    EXPECT_STREQ(preset_path[0], "D:\\old.wav");
    EXPECT_STREQ(preset_name[0], "old.wav");
    EXPECT_EQ(preset_playable[0], nullptr);
    // The dialog has moved on all the same.
    EXPECT_STREQ(dialog_folder, "D:\\Docs\\");
    ASSERT_EQ(media::preparations().size(), 1u);
    EXPECT_EQ(media::preparations()[0].text, "D:\\Docs\\notes.txt");
}

TEST_F(PresetFiles, ChangesNothingWhenTheDialogIsCancelled) {
    text_set(preset_path[6], "D:\\old.wav");
    text_set(preset_name[6], "old.wav");
    preset_playable[6] = preset_path[6];
    cancel();
    EXPECT_EQ(preset_assign(6), nullptr);
    EXPECT_STREQ(preset_path[6], "D:\\old.wav");
    EXPECT_STREQ(preset_name[6], "old.wav");
    EXPECT_EQ(preset_playable[6], preset_path[6]);
    EXPECT_STREQ(dialog_folder, ".\\Sound\\");
    EXPECT_TRUE(media::preparations().empty());
    EXPECT_EQ(machine().shown().size(), 1u);
}

TEST_F(PresetFiles, OpensNoDialogForASlotThatDoesNotExist) {
    for (const int slot : {-1, 12, 1000}) EXPECT_EQ(preset_assign(slot), nullptr);
    EXPECT_TRUE(machine().shown().empty());
    EXPECT_TRUE(media::preparations().empty());
}

// A preset whose file has gone keeps its assignment in the settings: the
// name read at install and the stored path are written back.
TEST_F(PresetFiles, WritesBackAPresetWhoseFileHasGone) {
    drive_file_write(settings_file, crlf_lines(settings_lines({{"tune.mp3", "D:\\Sound\\tune.mp3"}}, ".\\Sound\\",
                                                              " 80", " 20")));
    settings_load(nullptr);
    presets_validate();
    EXPECT_STREQ(preset_name[0], "File not found.");
    settings_save();
    EXPECT_EQ(drive_file_lines(settings_file),
              settings_lines({{"tune.mp3", "D:\\Sound\\tune.mp3"}}, ".\\Sound\\", " 80", " 20"));
}

}  // namespace
}  // namespace radio_testing

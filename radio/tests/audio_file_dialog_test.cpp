// The open-file dialog of the preset assignment: what it shows, what a
// choice leaves in the dialog's buffers and folder, and what a cancel or a
// failure leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sim/machine/machine.h"
#include "platform/windows_api.h"
#include "radio/audio_file_dialog.h"
#include "radio/tests/settings_fixture.h"

namespace radio_testing {
namespace {

using winsim::ModalAnswer;
using winsim::ModalKind;

class AudioFileDialog : public SettingsTest {
protected:
    static void answer(const std::string& path) {
        machine().queue_answer({.kind = ModalKind::open_file, .path = path});
    }
    static void cancel() { machine().queue_answer({.kind = ModalKind::open_file, .path = std::nullopt}); }
};

TEST_F(AudioFileDialog, ShowsTheAudioFilesAndTakesTheChoice) {
    write_file("Music/Rock/song.mp3", "ID3");
    write_file("M/a.wav", "RIFF");
    answer("D:\\Music\\Rock\\song.mp3");
    EXPECT_EQ(choose_audio_file(), 1);
    EXPECT_STREQ(dialog_path, "D:\\Music\\Rock\\song.mp3");
    EXPECT_STREQ(dialog_title, "song.mp3");
    EXPECT_STREQ(dialog_folder, "D:\\Music\\Rock\\");

    answer("D:\\M\\a.wav");
    EXPECT_EQ(choose_audio_file(), 1);
    EXPECT_STREQ(dialog_path, "D:\\M\\a.wav");
    EXPECT_STREQ(dialog_title, "a.wav");
    EXPECT_STREQ(dialog_folder, "D:\\M\\");

    const std::vector<winsim::ModalShown> shown = machine().shown();
    ASSERT_EQ(shown.size(), 2u);
    for (const winsim::ModalShown& dialog : shown) {
        EXPECT_EQ(dialog.kind, ModalKind::open_file);
        EXPECT_EQ(dialog.filter, "Audio (*.mid;*.mp3;*.wav;*.wma)|*.mid;*.mp3;*.wav;*.wma|All Files (*.*)|*.*");
        EXPECT_EQ(dialog.title, "Select Audio File");
        EXPECT_EQ(dialog.flags, 0x2180Du);
        EXPECT_EQ(dialog.owner, winsim::panel_window);
    }
    // Each opens where the last choice was made.
    EXPECT_EQ(shown[0].initial_folder, ".\\Sound\\");
    EXPECT_EQ(shown[1].initial_folder, "D:\\Music\\Rock\\");
    // The first filter, the buffers of 256 characters; the current
    // directory stays where it was.
    const std::vector<std::string> journal = journal_lines();
    bool opened = false;
    for (const std::string& line : journal)
        opened = opened || line.find("GetOpenFileNameA(0x10010, \"Audio (*.mid;*.mp3;*.wav;*.wma)|*.mid;*.mp3;*.wav;"
                                     "*.wma|All Files (*.*)|*.*\", 1, \".\\\\Sound\\\\\", \"Select Audio File\", "
                                     "0x2180D, 256, 256) = 1") == 0;
    EXPECT_TRUE(opened) << testing::PrintToString(journal);
    EXPECT_EQ(machine().current_directory(), "D:\\");
}

TEST_F(AudioFileDialog, ChangesNothingWhenCancelledOrFailing) {
    std::strcpy(dialog_path, "D:\\before.wav");
    std::strcpy(dialog_title, "before.wav");
    cancel();
    EXPECT_EQ(choose_audio_file(), 0);
    EXPECT_STREQ(dialog_path, "");
    EXPECT_STREQ(dialog_title, "");
    EXPECT_STREQ(dialog_folder, ".\\Sound\\");

    machine().plan_fault({.function = "GetOpenFileNameA", .error = CDERR_INITIALIZATION});
    EXPECT_EQ(choose_audio_file(), 0);
    EXPECT_STREQ(dialog_folder, ".\\Sound\\");
    EXPECT_EQ(machine().shown().size(), 1u);
}

// A path longer than the buffer: the dialog fails and leaves the size it
// needed in the buffer's first bytes, which are emptied again.
TEST_F(AudioFileDialog, RefusesAPathLongerThanItsBuffer) {
    const std::string folder = std::string(120, 'f') + "/" + std::string(120, 'g');
    const std::string name = "a" + std::string(10, 'n') + ".wav";
    write_file(folder + "/" + name, "RIFF");
    std::string windows = "D:\\" + std::string(120, 'f') + "\\" + std::string(120, 'g') + "\\" + name;
    ASSERT_GE(windows.size(), 256u);
    answer(windows);
    EXPECT_EQ(choose_audio_file(), 0);
    EXPECT_STREQ(dialog_path, "");
    EXPECT_STREQ(dialog_title, "");
    EXPECT_STREQ(dialog_folder, ".\\Sound\\");
}

}  // namespace
}  // namespace radio_testing

// The radio's buttons in process, on the simulated machine's CD drive,
// filter graph, DirectSound and mixer: each handler, reached through the
// mouse rectangle list as the host reaches it, over the power, mode, preset
// and pause states, with what plays afterwards, what was stopped, whether it
// clicked, and the state it leaves. Then the assignment dialog of a right
// click, chosen and cancelled, and the volume steps to both ends.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/tests/filter_graph_fixture.h"
#include "radio/cd_player.h"
#include "radio/click_sound.h"
#include "radio/media_player.h"
#include "radio/mixer_volume.h"
#include "radio/radio_controls.h"
#include "radio/radio_state.h"

namespace {

using winsim::MediaGraphRecord;
using winsim::MediaGraphState;
using winsim::testing::wave;

// The groups in the order of the mouse rectangle list.
enum Button {
    power,
    door,
    mode_cd,
    mode_fm,
    mode_am,
    preset_1,
    preset_2,
    preset_3,
    preset_4,
    preset_5,
    preset_6,
    volume_down,
    volume_up,
    previous_track,
    next_track,
    pause_button,
};

constexpr std::uint32_t left = mouse_left_single;
constexpr std::uint32_t right = mouse_right_single;
constexpr std::uint32_t repeat = mouse_left_single | mouse_down_repeat;

// Every slot has a file but FM preset 3 (slot 2), whose file is gone.
constexpr int missing_slot = 2;
std::string slot_path(int slot) { return "D:\\Presets\\slot" + std::to_string(slot) + ".wav"; }
std::string slot_file(int slot) { return "Presets/slot" + std::to_string(slot) + ".wav"; }

constexpr int disc_tracks = 6;

class Controls : public winsim::testing::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        module_ = LoadLibraryA(GAUGE_MODULE_DIR "/radio.so");
        ASSERT_NE(module_, nullptr);
        for (int slot = 0; slot < preset_count; ++slot)
            if (slot != missing_slot) write_file(slot_file(slot), wave(8000, 80000));  // 10 s
        machine().insert_cd(std::vector<winsim::CdTrack>(disc_tracks, winsim::CdTrack{100'000, true}));
        machine().set_mixer({winsim::MixerKind::cd_volume, 0, 65535, 65535});

        // The back ends as the install sets them up.
        ASSERT_EQ(sound_device_create(module_), 1);
        click_sound = sound_buffer_load("CLICK_RCD");
        ASSERT_NE(click_sound, nullptr);
        ASSERT_EQ(media_create(module_, 0, 0, 0, 0), 1);
        for (int slot = 0; slot < preset_count; ++slot) {
            const std::string path = slot_path(slot);
            std::memcpy(preset_path[slot], path.c_str(), path.size() + 1);
            std::strcpy(preset_name[slot], slot == missing_slot ? "File not found." : "tune");
            preset_playable[slot] = media_prepare(preset_path[slot]);
        }
        ASSERT_EQ(preset_playable[missing_slot], nullptr);
        ASSERT_EQ(cd_open_device(), 0u);
        mixer_volume_open();
        file_volume = -2000;
        cd_volume = -8000;
        media_set_volume(file_volume);
        mixer_volume_set(cd_volume);
    }

    void TearDown() override {
        cd_stop();
        cd_close_device();
        mixer_volume_close();
        media_destroy();
        sound_buffer_release(click_sound);
        click_sound = nullptr;
        sound_device_release();
        if (com_initialized) CoUninitialize();
        com_initialized = false;
        FreeLibrary(module_);
        MachineTest::TearDown();
    }

    // The radio in a state, playing what it plays there.
    void enter(std::int32_t on, RadioMode mode, std::int32_t preset, std::int32_t is_paused, std::int32_t track) {
        power_on = on;
        radio_mode = mode;
        current_preset = preset;
        paused = is_paused;
        door_open = 0;
        display_index = mode == radio_mode_cd ? 0 : preset + 1 + (mode == radio_mode_am ? 6 : 0);
        cd_current_track = track;
        if (on == 1 && is_paused == 0) {
            if (mode == radio_mode_cd) {
                cd_play_track(static_cast<std::uint32_t>(track));
            } else {
                const int slot = preset + (mode == radio_mode_am ? 6 : 0);
                if (preset_playable[slot] != nullptr) media_play(preset_playable[slot], 1);
            }
        }
        machine().clear_journal();
    }

    static std::uint32_t press(Button button, std::uint32_t flags) {
        const MouseRect& child = radio_mouse_rects[1 + 4 * button + 2];
        EXPECT_EQ(child.type, mouse_child);
        return child.handler(nullptr, flags);
    }

    static unsigned clicks() { return machine().sound_buffers().front().plays; }

    // What the radio plays: "nothing", "cd N" or "file K" (slot K).
    static std::string playing() {
        std::string what;
        const winsim::CdDriveState drive = machine().cd_drive();
        if (drive.mode == "playing") what = "cd " + std::to_string(drive.track);
        for (const MediaGraphRecord& graph : machine().media_graphs()) {
            if (graph.references == 0 || graph.state != MediaGraphState::running || graph.files.empty()) continue;
            for (int slot = 0; slot < preset_count; ++slot)
                if (graph.files.back().path == slot_path(slot))
                    what += (what.empty() ? "" : " and ") + ("file " + std::to_string(slot));
        }
        return what.empty() ? "nothing" : what;
    }

    // media_stop is the one caller of put_Visible before the kill; cd_stop
    // the one sender of MCI_STOP by message.
    static int file_stops() { return count("IVideoWindow::put_Visible", ""); }
    static int cd_stops() { return count("mciSendCommandA", "MCI_STOP"); }
    static int count(const std::string& function, const std::string& argument) {
        int n = 0;
        for (const winsim::JournalEntry& entry : machine().journal()) {
            if (entry.function != function) continue;
            bool has = argument.empty();
            for (const std::string& text : entry.arguments) has = has || text == argument;
            n += has ? 1 : 0;
        }
        return n;
    }

    HMODULE module_ = nullptr;
};

struct HandlerCase {
    Button button;
    std::uint32_t flags;
    // before
    std::int32_t power;
    RadioMode mode;
    std::int32_t preset;  // 0 to 5
    std::int32_t paused;
    std::int32_t track;  // cd_current_track; what a CD state plays
    // after
    const char* plays;  // "same": what played before still plays
    int file_stops, cd_stops, clicks;
    std::int32_t display, paused_after, power_after;
    RadioMode mode_after;
    std::int32_t preset_after, door_after;
};

constexpr RadioMode cd = radio_mode_cd;
constexpr RadioMode fm = radio_mode_fm;
constexpr RadioMode am = radio_mode_am;

const HandlerCase handler_cases[] = {
    // Before: button, flags, power, mode, preset, paused, track. After: what plays, file and CD
    // stops, clicks, display_index, paused, power, mode, preset, door.
    // Power: on plays the selected preset of the mode, off stops the mode's source.
    {power,          left,   0, cd, 0, 0, 1,   "cd 1",    0, 0, 1,  0, 0, 1, cd, 0, 0},
    {power,          left,   0, cd, 3, 1, 1,   "cd 4",    0, 0, 1,  0, 0, 1, cd, 3, 0},
    {power,          left,   0, fm, 1, 0, 1,   "file 1",  0, 0, 1,  2, 0, 1, fm, 1, 0},
    {power,          left,   0, fm, 2, 0, 1,   "nothing", 0, 0, 1,  3, 0, 1, fm, 2, 0},
    {power,          left,   0, am, 4, 0, 1,   "file 10", 0, 0, 1, 11, 0, 1, am, 4, 0},
    {power,          left,   1, cd, 0, 0, 1,   "nothing", 0, 1, 1,  0, 0, 0, cd, 0, 0},
    {power,          left,   1, fm, 1, 0, 1,   "nothing", 1, 0, 1,  2, 0, 0, fm, 1, 0},
    {power,          left,   1, am, 0, 1, 1,   "nothing", 1, 0, 1,  7, 0, 0, am, 0, 0},
    // The door: only on in the CD mode; no click; the pause is cleared in every case.
    {door,           left,   1, cd, 0, 0, 2,   "nothing", 0, 1, 0,  0, 0, 1, cd, 0, 1},
    {door,           left,   0, cd, 0, 1, 1,   "nothing", 0, 0, 0,  0, 0, 0, cd, 0, 0},
    {door,           left,   1, fm, 5, 1, 1,   "nothing", 0, 0, 0,  6, 0, 1, fm, 5, 0},
    {door,           left,   1, am, 5, 0, 1,   "same",    0, 0, 0, 12, 0, 1, am, 5, 0},
    // The CD mode button: the file stops; on, the preset's track plays (again).
    {mode_cd,        left,   1, fm, 3, 0, 1,   "cd 4",    1, 0, 1,  0, 0, 1, cd, 3, 0},
    {mode_cd,        left,   0, am, 2, 1, 1,   "nothing", 1, 0, 1,  0, 0, 0, cd, 2, 0},
    {mode_cd,        left,   1, cd, 1, 0, 2,   "cd 2",    1, 0, 1,  0, 0, 1, cd, 1, 0},
    {mode_cd,        left,   1, cd, 1, 1, 5,   "cd 2",    1, 0, 1,  0, 0, 1, cd, 1, 0},
    // FM and AM: the CD and the file stop; on, the mode's preset plays.
    {mode_fm,        left,   1, cd, 1, 0, 2,   "file 1",  1, 1, 1,  2, 0, 1, fm, 1, 0},
    {mode_fm,        left,   0, cd, 0, 0, 1,   "nothing", 1, 1, 1,  1, 0, 0, fm, 0, 0},
    {mode_fm,        left,   1, am, 2, 1, 1,   "nothing", 1, 1, 1,  3, 0, 1, fm, 2, 0},
    {mode_am,        left,   1, fm, 4, 0, 1,   "file 10", 1, 1, 1, 11, 0, 1, am, 4, 0},
    {mode_am,        left,   0, fm, 5, 0, 1,   "nothing", 1, 1, 1, 12, 0, 0, am, 5, 0},
    {mode_am,        left,   1, am, 2, 0, 1,   "file 8",  1, 1, 1,  9, 0, 1, am, 2, 0},
    // Preset left clicks select in either power state and play only while on.
    {preset_5,       left,   1, am, 0, 0, 1,   "file 10", 1, 0, 1, 11, 0, 1, am, 4, 0},
    {preset_3,       left,   1, fm, 0, 1, 1,   "nothing", 1, 0, 1,  3, 0, 1, fm, 2, 0},
    {preset_6,       left,   0, fm, 0, 0, 1,   "nothing", 1, 0, 1,  6, 0, 0, fm, 5, 0},
    {preset_1,       left,   1, fm, 4, 0, 1,   "file 0",  1, 0, 1,  1, 0, 1, fm, 0, 0},
    {preset_2,       left,   1, cd, 0, 1, 1,   "cd 2",    1, 0, 1,  0, 0, 1, cd, 1, 0},
    {preset_4,       left,   0, cd, 0, 0, 1,   "nothing", 1, 0, 1,  0, 0, 0, cd, 3, 0},
    {preset_6,       left,   1, am, 5, 0, 1,   "file 11", 1, 0, 1, 12, 0, 1, am, 5, 0},
    // A right click in the CD mode or with the radio off, or any other flags: nothing.
    {preset_2,       right,  1, cd, 0, 0, 1,   "same",    0, 0, 0,  0, 0, 1, cd, 0, 0},
    {preset_2,       right,  0, fm, 0, 1, 1,   "nothing", 0, 0, 0,  1, 1, 0, fm, 0, 0},
    {preset_4,       repeat, 1, fm, 0, 0, 1,   "same",    0, 0, 0,  1, 0, 1, fm, 0, 0},
    {preset_4,       0,      1, am, 0, 1, 1,   "nothing", 0, 0, 0,  7, 1, 1, am, 0, 0},
    // Volume: no click, and the pause stays.
    {volume_up,      left,   0, fm, 0, 0, 1,   "nothing", 0, 0, 0,  1, 0, 0, fm, 0, 0},
    {volume_down,    repeat, 1, fm, 0, 1, 1,   "nothing", 0, 0, 0,  1, 1, 1, fm, 0, 0},
    {volume_up,      repeat, 1, cd, 0, 0, 1,   "same",    0, 0, 0,  0, 0, 1, cd, 0, 0},
    // Tracks: only on in the CD mode; they click and clear the pause always.
    {previous_track, left,   1, cd, 0, 0, 3,   "cd 2",    0, 0, 1,  0, 0, 1, cd, 0, 0},
    {previous_track, left,   1, cd, 0, 0, 1,   "cd 6",    0, 0, 1,  0, 0, 1, cd, 0, 0},
    {next_track,     left,   1, cd, 0, 0, 3,   "cd 4",    0, 0, 1,  0, 0, 1, cd, 0, 0},
    {next_track,     left,   1, cd, 0, 0, 6,   "cd 1",    0, 0, 1,  0, 0, 1, cd, 0, 0},
    {next_track,     left,   1, fm, 1, 1, 3,   "nothing", 0, 0, 1,  2, 0, 1, fm, 1, 0},
    {previous_track, left,   0, cd, 0, 1, 3,   "nothing", 0, 0, 1,  0, 0, 0, cd, 0, 0},
    // Pause stops the source; resume starts the file or the track from its start.
    {pause_button,   left,   1, fm, 1, 0, 1,   "nothing", 1, 0, 1,  2, 1, 1, fm, 1, 0},
    {pause_button,   left,   1, fm, 1, 1, 1,   "file 1",  0, 0, 1,  2, 0, 1, fm, 1, 0},
    {pause_button,   left,   1, am, 3, 1, 1,   "file 9",  0, 0, 1, 10, 0, 1, am, 3, 0},
    {pause_button,   left,   1, cd, 0, 0, 3,   "nothing", 0, 1, 1,  0, 1, 1, cd, 0, 0},
    {pause_button,   left,   1, cd, 0, 1, 3,   "cd 3",    0, 0, 1,  0, 0, 1, cd, 0, 0},
    {pause_button,   left,   0, cd, 0, 1, 3,   "nothing", 0, 0, 1,  0, 0, 0, cd, 0, 0},
};

TEST_F(Controls, EveryHandlerOverPowerModeAndPresetStates) {
    for (const HandlerCase& c : handler_cases) {
        SCOPED_TRACE("button " + std::to_string(c.button) + " flags " + std::to_string(c.flags) + " power " +
                     std::to_string(c.power) + " mode " + std::to_string(c.mode) + " preset " +
                     std::to_string(c.preset) + " paused " + std::to_string(c.paused));
        media_stop();
        cd_stop();
        machine().set_cd_door(false);
        enter(c.power, c.mode, c.preset, c.paused, c.track);
        const std::string before = playing();
        const std::size_t graphs_before = machine().media_graphs().size();
        const unsigned clicks_before = clicks();

        EXPECT_EQ(press(c.button, c.flags), 1u);

        if (std::string(c.plays) == "same") {
            EXPECT_NE(before, "nothing");
            EXPECT_EQ(playing(), before);
            EXPECT_EQ(machine().media_graphs().size(), graphs_before) << "no new play";
        } else {
            EXPECT_EQ(playing(), c.plays);
        }
        EXPECT_EQ(file_stops(), c.file_stops);
        EXPECT_EQ(cd_stops(), c.cd_stops);
        EXPECT_EQ(clicks() - clicks_before, static_cast<unsigned>(c.clicks));
        EXPECT_EQ(display_index, c.display);
        EXPECT_EQ(paused, c.paused_after);
        EXPECT_EQ(power_on, c.power_after);
        EXPECT_EQ(radio_mode, c.mode_after);
        EXPECT_EQ(current_preset, c.preset_after);
        EXPECT_EQ(door_open, c.door_after);
        EXPECT_EQ(machine().cd_drive().door_open, c.door_after == 1);
        EXPECT_TRUE(machine().take_modal_errors().empty());
    }
}

TEST_F(Controls, TheDoorClosesAgainOnTheSecondPress) {
    enter(1, cd, 0, 0, 1);
    press(door, left);
    ASSERT_TRUE(machine().cd_drive().door_open);
    press(door, left);
    EXPECT_FALSE(machine().cd_drive().door_open);
    EXPECT_EQ(door_open, 0);
    EXPECT_EQ(cd_stops(), 1) << "only the opening stops the drive";
}

// A right click on a preset in the FM or AM mode with the radio on: the
// preset is selected, the pause cleared and the file stopped; the dialog
// chooses the file that then plays, or is cancelled and nothing plays.
TEST_F(Controls, RightClickAssignsTheChosenFileOrLeavesThePresetSilent) {
    write_file("Music/Rock/song.wav", wave(8000, 16000));
    struct Case {
        RadioMode mode;
        Button button;
        const char* answer;  // null: cancel
        int slot;
        std::int32_t display;
        const char* plays;
    };
    const Case cases[] = {
        {fm, preset_3, "D:\\Music\\Rock\\song.wav", 2, 3, "song"},
        {am, preset_5, "D:\\Music\\Rock\\song.wav", 10, 11, "song"},
        {fm, preset_2, nullptr, 1, 2, "nothing"},
        {am, preset_6, nullptr, 11, 12, "nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        enter(1, c.mode, 0, 1, 1);
        const std::string old_path = preset_path[c.slot];
        winsim::ModalAnswer answer{.kind = winsim::ModalKind::open_file};
        if (c.answer != nullptr) answer.path = c.answer;
        machine().queue_answer(answer);
        const unsigned clicks_before = clicks();
        const std::size_t shown_before = machine().shown().size();

        EXPECT_EQ(press(c.button, right), 1u);

        EXPECT_EQ(machine().shown().size(), shown_before + 1) << "the dialog opened";
        EXPECT_TRUE(machine().take_modal_errors().empty());
        EXPECT_EQ(clicks(), clicks_before) << "no click";
        EXPECT_EQ(current_preset, c.slot % 6);
        EXPECT_EQ(display_index, c.display);
        EXPECT_EQ(paused, 0);
        EXPECT_EQ(file_stops(), 1);
        const std::vector<MediaGraphRecord> graphs = machine().media_graphs();
        bool song_runs = false;
        for (const MediaGraphRecord& graph : graphs)
            song_runs = song_runs || (graph.references > 0 && graph.state == MediaGraphState::running &&
                                      graph.files.back().path == "D:\\Music\\Rock\\song.wav");
        if (c.answer != nullptr) {
            EXPECT_TRUE(song_runs);
            EXPECT_STREQ(preset_path[c.slot], c.answer);
            EXPECT_STREQ(preset_name[c.slot], "song.wav");
            EXPECT_EQ(preset_playable[c.slot], preset_path[c.slot]) << "the slot's own copy plays";
        } else {
            EXPECT_EQ(playing(), "nothing");
            EXPECT_EQ(preset_path[c.slot], old_path);
        }
    }
}

// The volume buttons move the selected mode's level by 150 while it has not
// reached the end they move towards: from the load values, held up they end
// at +100, held down 100 below -10000.
TEST_F(Controls, VolumeStepsToBothEndsAndStopsThere) {
    struct Case {
        RadioMode mode;
        Button button;
        std::int32_t start;
        int presses;
        std::int32_t end;
        std::int32_t applied;  // what the file player or the mixer was last given
    };
    const Case cases[] = {
        {fm, volume_up, -2000, 20, 100, 0},
        {fm, volume_down, -2000, 80, -10100, -10000},
        {am, volume_up, -50, 3, 100, 0},
        {cd, volume_up, -150, 3, 0, 65535},
        {cd, volume_up, -8000, 100, 100, 65535},
        {cd, volume_down, -8000, 100, -10100, 0},
        {cd, volume_down, -9950, 1, -10100, 0},
        // At an end the level stays.
        {fm, volume_down, -10000, 2, -10000, -10000},
        {fm, volume_up, 0, 2, 0, 0},
        {cd, volume_up, 0, 2, 0, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.start));
        enter(1, c.mode, 0, 0, 1);
        (c.mode == cd ? cd_volume : file_volume) = c.start;
        if (c.mode == cd)
            mixer_volume_set(c.start);
        else
            media_set_volume(c.start);
        for (int n = 0; n < c.presses; ++n) press(c.button, n == 0 ? left : repeat);
        EXPECT_EQ(c.mode == cd ? cd_volume : file_volume, c.end);
        if (c.mode == cd)
            EXPECT_EQ(machine().mixer().cd_volume.front(), static_cast<std::uint32_t>(c.applied));
        else
            EXPECT_EQ(machine().media_graphs().back().volume, c.applied);
    }
    // With the radio off the buttons change nothing.
    enter(0, fm, 0, 0, 1);
    file_volume = -2000;
    press(volume_up, left);
    press(volume_down, left);
    EXPECT_EQ(file_volume, -2000);
    EXPECT_EQ(count("IBasicAudio::put_Volume", ""), 0);
}

}  // namespace

// The audio file player on the simulated machine's filter graph, in
// process: the calls each operation makes and their order, the rewind of a
// repeating file from the notification window, the events it frees and
// ignores, media resources through temporary files, and the failures that
// leave the host running with nothing playing.
#include <fnmatch.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/tests/filter_graph_fixture.h"
#include "radio/media_player.h"

namespace {

using winsim::FaultRule;
using winsim::MediaEventRecord;
using winsim::MediaGraphRecord;
using winsim::MediaGraphState;
using winsim::testing::seconds_ns;
using winsim::testing::wave;

constexpr char two_seconds[] = "D:\\Music\\two_seconds.wav";
constexpr char one_second[] = "D:\\Music\\one_second.wav";
constexpr char click_resource[] = "CLICK_RCD";

// A host file's bytes.
std::string read_file_outside(const std::string& path) {
    // Binary mode keeps the bytes unchanged for comparison. A file that cannot be opened gives an
    // empty string, so a caller must check for that before comparing.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A text as the journal quotes it: backslashes and quotes escaped.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

// The player keeps its state in globals, which outlive a test, so the fixture sets them at the
// start and destroys the player at the end. Tests drive the player through its functions and then
// check three things: the journal of calls, the machine's graph records and the globals
// themselves.
class MediaPlayer : public winsim::testing::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // S_OK means that COM was not yet initialised on this thread. A CoInitialize left unpaired
        // by an earlier test would return S_FALSE and fail here.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        // The radio module, for its one RCDATA resource.
        module_ = LoadLibraryA(GAUGE_MODULE_DIR "/radio.so");
        ASSERT_NE(module_, nullptr);
        // A level or flag left over from the previous test would otherwise show up in this one,
        // since the stored volume is applied by the next play.
        media_volume = 0;
        media_loop = false;
        media_playing = false;
        // 8000 bytes a second of 8-bit mono.
        write_file("Music/two_seconds.wav", wave(8000, 16000));
        write_file("Music/one_second.wav", wave(8000, 8000));
        // Loading the module and writing the files may leave entries behind. Clearing them lets a
        // test count calls from its own first step.
        machine().clear_journal();
    }

    // The order matters. Planned faults go first so that they cannot strike the cleanup, the
    // player releases its interfaces while COM is still up, and the module that its window class
    // was registered with is freed after that. Some tests have already destroyed the player, so
    // media_destroy must bear a second call.
    void TearDown() override {
        machine().clear_faults();
        media_destroy();
        CoUninitialize();
        FreeLibrary(module_);
        MachineTest::TearDown();
    }

    // A failed ASSERT returns from this helper but not from the test that called it.
    void create() { ASSERT_EQ(media_create(module_, 0, 0, 0, 0), 1); }

    // The journal holds calls matching the patterns (* and ?) in this order.
    static ::testing::AssertionResult journal_in_order(const std::vector<std::string>& patterns) {
        // Patterns are matched greedily against a single pass over the journal. Lines between two
        // matches are skipped, so extra calls do not fail the check; a test that forbids a call
        // has to count it with calls().
        const std::vector<std::string> lines = journal_lines();
        std::size_t line = 0;
        for (const std::string& pattern : patterns) {
            while (line < lines.size() && fnmatch(pattern.c_str(), lines[line].c_str(), FNM_NOESCAPE) != 0) ++line;
            // The journal ran out before this pattern was found. The message lists the whole
            // journal, because the call may be present but earlier than the previous match.
            if (line == lines.size()) {
                std::string shown;
                for (const std::string& text : lines) shown += "\n  " + text;
                return ::testing::AssertionFailure() << "no call matching " << pattern << " in order in:" << shown;
            }
            // Stepping past the matched line stops one call from satisfying two patterns. The
            // destroy test relies on this when it lists the same put_Visible call twice.
            ++line;
        }
        return ::testing::AssertionSuccess();
    }

    // Counts the entries since the last clear_journal by exact function name, without wildcards.
    static int calls(const std::string& function) {
        int count = 0;
        for (const winsim::JournalEntry& entry : machine().journal()) count += entry.function == function ? 1 : 0;
        return count;
    }

    // Returns a copy, a snapshot that does not follow later changes, so tests fetch it again after
    // moving the clock. At least one graph must have been made, since back() on an empty list is
    // undefined.
    static MediaGraphRecord last_graph() { return machine().media_graphs().back(); }
    static bool any_graph_running() {
        // Records of released graphs stay in the list, so a running state counts only while
        // something still holds a reference.
        for (const MediaGraphRecord& graph : machine().media_graphs())
            if (graph.references > 0 && graph.state == MediaGraphState::running) return true;
        return false;
    }

    // The host's message loop between updates.
    static void pump_messages() {
        // Graph events reach the player as posted window messages, so nothing is handled until
        // this loop dispatches them. It ends when the queue is empty.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
    static void run_for(std::uint64_t ns) {
        // Moving the clock makes the graph's time pass, and pumping then delivers the
        // notifications that fell due. The test itself does not wait.
        machine().set_clock_ns(machine().clock_ns() + ns);
        pump_messages();
    }

    // Writes a handle as the journal does, in upper-case hexadecimal cut to 32 bits. The longest
    // text is 0x and eight digits, which fits the buffer with its terminator.
    static std::string handle_text(const void* handle) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(handle)));
        return text;
    }

    HMODULE module_ = nullptr;
};

// The class and interface identifiers, as the journal shows them.
constexpr char filter_graph_class[] = "{E436EBB3-524F-11CE-9F53-0020AF0BA770}";
// The player asks for the interfaces in the order control, events, audio, seeking, video window.
// The failure cases further down pick one of them by its position in that order.
constexpr char graph_builder_id[] = "{56A868A9-0AD4-11CE-B03A-0020AF0BA770}";
constexpr char media_control_id[] = "{56A868B1-0AD4-11CE-B03A-0020AF0BA770}";
constexpr char media_event_ex_id[] = "{56A868C0-0AD4-11CE-B03A-0020AF0BA770}";
constexpr char basic_audio_id[] = "{56A868B3-0AD4-11CE-B03A-0020AF0BA770}";
constexpr char media_seeking_id[] = "{36B73880-C2C8-11CF-8B46-00805F6CEF60}";
constexpr char video_window_id[] = "{56A868B4-0AD4-11CE-B03A-0020AF0BA770}";

// The pattern for a successful query: the leading star stands for the graph's address, and the
// result 0 is followed by whatever the journal shows after it.
std::string query(const char* id) { return std::string("IGraphBuilder::QueryInterface(*, ") + id + ") = 0 *"; }

TEST_F(MediaPlayer, CreateMakesTheGraphItsFiveInterfacesAndTheHiddenWindow) {
    ASSERT_EQ(media_create(module_, 5, 6, 7, 8), 1);
    const std::string module = handle_text(module_);
    EXPECT_TRUE(journal_in_order({
        std::string("CoCreateInstance(") + filter_graph_class + ", NULL, 0x1, " + graph_builder_id + ") = 0 *",
        query(media_control_id), query(media_event_ex_id), query(basic_audio_id), query(media_seeking_id),
        query(video_window_id),
        "RegisterClassA(\"EventNotify\", *, " + module + ")*",
        "CreateWindowExA(0x0, \"EventNotify\", NULL, 0x2000000, 0, 0, 0, 0, NULL, NULL, " + module + ", NULL) = 0x*",
        "UpdateWindow(" + handle_text(media_notify_window) + ") = 1",
    }));
    EXPECT_EQ(calls("CoCreateInstance"), 1);
    EXPECT_TRUE(IsWindow(media_notify_window));
    const MediaGraphRecord graph = last_graph();
    // One reference comes from CoCreateInstance and one from each of the five queried interfaces,
    // 1 + 5 = 6.
    EXPECT_EQ(graph.references, 6u);
    EXPECT_EQ(graph.state, MediaGraphState::stopped);
    // The first and last of the four numbers passed to media_create are enough to show that the
    // rectangle is stored in argument order.
    EXPECT_EQ(media_video_rect[0], 5);
    EXPECT_EQ(media_video_rect[3], 8);
}

// Preparing tries the name as a resource first and then as a file path, and renders it into the
// graph that media_create made. The comparison of prepared with the case's name is one of
// addresses, so an equal text in another buffer would fail.
TEST_F(MediaPlayer, PrepareRendersIntoTheGraphAndGivesTheNameBackOnlyWhenItPlays) {
    create();
    write_file("Music/notes.txt", "not a sound");
    struct Case {
        const char* name;
        bool plays;
    };
    const Case cases[] = {
        {two_seconds, true},
        {"D:\\Music\\missing.wav", false},
        {"D:\\Music\\notes.txt", false},
        {"No file assigned.", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* prepared = media_prepare(c.name);
        if (c.plays)
            EXPECT_EQ(prepared, c.name) << "a file plays as the very text passed in";
        else
            EXPECT_EQ(prepared, nullptr);
    }
    // Everything went into the first graph, which never ran.
    EXPECT_EQ(machine().media_graphs().size(), 1u);
    const MediaGraphRecord graph = last_graph();
    // Five names were tried and one file is in the graph, so the refused names left nothing
    // behind.
    ASSERT_EQ(graph.files.size(), 1u);
    EXPECT_EQ(graph.files[0].path, two_seconds);
    EXPECT_EQ(graph.runs, 0u);
    // The journal doubles each backslash and the C++ literal doubles it again, hence four. Type 10
    // is RT_RCDATA, and the NULL result is what sends the name on to be rendered as a file.
    EXPECT_TRUE(journal_in_order({"FindResourceA(*, \"D:\\\\Music\\\\two_seconds.wav\", 10) = NULL*",
                                  "MultiByteToWideChar(0, 0x1, \"D:\\\\Music\\\\two_seconds.wav\", -1, 256) = 25 *",
                                  "IGraphBuilder::RenderFile(*, \"D:\\\\Music\\\\two_seconds.wav\", NULL) = 0*"}));
}

TEST_F(MediaPlayer, PlayTearsTheGraphDownBuildsANewOneAndRunsItAtTheStoredVolume) {
    // Four different numbers, so that SetWindowPosition below shows whether each one lands in its
    // own place.
    ASSERT_EQ(media_create(module_, 1, 2, 3, 4), 1);
    ASSERT_NE(media_prepare(two_seconds), nullptr);
    media_set_volume(-2000);
    EXPECT_EQ(calls("IBasicAudio::put_Volume"), 0) << "while nothing plays the level is only stored";
    machine().clear_journal();

    ASSERT_EQ(media_play(two_seconds, 1), 1);
    // The old graph is released completely before the new one is made, with the graph builder last
    // and its count at 0. In the new graph the video window is queried after the file is rendered,
    // the notification window is set before Run so that the end of the file is reported, and the
    // volume follows Run.
    EXPECT_TRUE(journal_in_order({
        "MultiByteToWideChar(0, 0x1, \"D:\\\\Music\\\\two_seconds.wav\", -1, 256) = 25 *",
        "IVideoWindow::Release(*)*",
        "IMediaControl::Stop(*) = 0",
        "IMediaSeeking::Release(*)*",
        "IBasicAudio::Release(*)*",
        "IMediaEventEx::Release(*)*",
        "IMediaControl::Release(*)*",
        "IGraphBuilder::Release(*) = 0",
        std::string("CoCreateInstance(") + filter_graph_class + ", NULL, 0x1, " + graph_builder_id + ") = 0 *",
        query(media_control_id),
        query(media_event_ex_id),
        query(basic_audio_id),
        query(media_seeking_id),
        "IGraphBuilder::RenderFile(*, \"D:\\\\Music\\\\two_seconds.wav\", NULL) = 0*",
        query(video_window_id),
        "GetActiveWindow() = 0x10010",
        "IVideoWindow::put_Owner(*, 0x10010)*",
        "IVideoWindow::put_WindowStyle(*, 0x42000000)*",
        "IVideoWindow::SetWindowPosition(*, 1, 2, 3, 4)*",
        "IVideoWindow::SetWindowForeground(*, -1)*",
        "IMediaEventEx::SetNotifyWindow(*, " + handle_text(media_notify_window) + ", 0x8001, 0) = 0",
        "IMediaControl::Run(*) = 0",
        "IBasicAudio::put_Volume(*, -2000) = 0",
    }));
    const std::vector<MediaGraphRecord> graphs = machine().media_graphs();
    // One graph from media_create and one from media_play, which does not reuse the graph that the
    // file was prepared in.
    ASSERT_EQ(graphs.size(), 2u);
    EXPECT_EQ(graphs[0].references, 0u) << "every interface of the first graph released";
    EXPECT_EQ(graphs[1].state, MediaGraphState::running);
    EXPECT_EQ(graphs[1].volume, -2000);
    EXPECT_EQ(graphs[1].references, 6u);
    EXPECT_TRUE(media_playing);
    EXPECT_TRUE(media_loop);
    // Any loop other than 1 plays once.
    ASSERT_EQ(media_play(two_seconds, 2), 1);
    EXPECT_FALSE(media_loop);
}

TEST_F(MediaPlayer, StopKeepsTheGraphBuiltAndLaterLevelsAreOnlyStored) {
    create();
    ASSERT_EQ(media_play(two_seconds, 1), 1);
    machine().clear_journal();
    EXPECT_EQ(media_stop(), 1);
    EXPECT_TRUE(journal_in_order({"IMediaControl::Stop(*) = 0", "IVideoWindow::put_Visible(*, 0)*"}));
    EXPECT_FALSE(media_playing);
    EXPECT_FALSE(media_loop);
    EXPECT_EQ(last_graph().state, MediaGraphState::stopped);
    // Stopping releases nothing: the graph and its five interfaces are still held until the next
    // play or the destroy.
    EXPECT_EQ(last_graph().references, 6u);
    media_set_volume(-3000);
    EXPECT_EQ(calls("IBasicAudio::put_Volume"), 0);
    ASSERT_EQ(media_play(two_seconds, 1), 1);
    EXPECT_EQ(last_graph().volume, -3000) << "the next play applies the stored level";
}

// Levels are held to the range -10000 to 0: 150 is stored as 0 and -10150 as -10000. Each case
// runs twice, once while stopped, where the level is stored and applied by the next play, and once
// while playing, where it goes straight to the graph.
TEST_F(MediaPlayer, VolumeIsClampedAndReachesOnlyAPlayingGraph) {
    struct Case {
        std::int32_t level, stored;
    };
    const Case cases[] = {{-2000, -2000}, {150, 0}, {1, 0}, {0, 0}, {-10000, -10000}, {-10150, -10000},
                          {INT_MIN, -10000}, {INT_MAX, 0}};
    create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        media_stop();
        machine().clear_journal();
        EXPECT_EQ(media_set_volume(c.level), 1);
        EXPECT_EQ(media_volume, c.stored);
        EXPECT_EQ(calls("IBasicAudio::put_Volume"), 0);

        ASSERT_EQ(media_play(one_second, 1), 1);
        EXPECT_EQ(last_graph().volume, c.stored);
        // The play above has already applied the case's level. Moving to -5000 first makes the
        // second setting a real change, so the final volume check cannot pass on the old value.
        media_set_volume(-5000);
        machine().clear_journal();
        EXPECT_EQ(media_set_volume(c.level), 1);
        EXPECT_TRUE(journal_in_order({"IBasicAudio::put_Volume(*, " + std::to_string(c.stored) + ") = 0"}));
        EXPECT_EQ(last_graph().volume, c.stored);
    }
}

TEST_F(MediaPlayer, ARepeatingFileIsRewoundAtItsEndWithoutANewRun) {
    create();
    ASSERT_EQ(media_play(two_seconds, 1), 1);
    machine().clear_journal();
    // One nanosecond past the file's length, so that its end has certainly been reached when the
    // messages are pumped.
    run_for(2 * seconds_ns + 1);
    // The event with code 1, EC_COMPLETE, is taken and its parameters freed before the seek to
    // position 0. GetEvent is then called again until it fails, which empties the queue, because
    // one notification may stand for several events. The message goes on to DefWindowProcA last.
    EXPECT_TRUE(journal_in_order({
        "DispatchMessageA(" + handle_text(media_notify_window) + ", 0x8001, 0x0, 0x0)*",
        "IMediaEventEx::GetEvent(*, 0) = 0 1 0 0",
        "IMediaEventEx::FreeEventParams(*, 1, 0, 0) = 0",
        "IMediaSeeking::SetPositions(*, 0, 0x1, NULL, 0x0) = 0*",
        "IMediaEventEx::GetEvent(*, 0) = 0x*",
        "DefWindowProcA(" + handle_text(media_notify_window) + ", 0x8001, 0x0, 0x0) = 0",
    }));
    MediaGraphRecord graph = last_graph();
    EXPECT_EQ(graph.state, MediaGraphState::running);
    EXPECT_EQ(graph.runs, 1u);
    EXPECT_EQ(graph.seeks, 1u);
    EXPECT_EQ(graph.events_freed, 1u);
    // The clock stands beyond the two seconds, so a position under one second shows that the file
    // really started over.
    EXPECT_LT(graph.position_ns, seconds_ns);
    EXPECT_TRUE(media_playing);
    // And again at the next end.
    run_for(2 * seconds_ns);
    // The earlier record is a copy and has to be fetched again. Still one run but two seeks:
    // repeating works by seeking in the running graph.
    graph = last_graph();
    EXPECT_EQ(graph.runs, 1u);
    EXPECT_EQ(graph.seeks, 2u);
    EXPECT_EQ(graph.ends, 2u);
}

TEST_F(MediaPlayer, AFilePlayedOnceEndsPlayAndLaterLevelsAreOnlyStored) {
    create();
    ASSERT_EQ(media_play(one_second, 0), 1);
    run_for(seconds_ns + 1);
    EXPECT_FALSE(media_playing);
    const MediaGraphRecord graph = last_graph();
    EXPECT_EQ(graph.seeks, 0u);
    EXPECT_EQ(graph.events_freed, 1u);
    // A filter graph does not stop itself at the end of its file. The player's own media_playing
    // flag therefore decides whether a level reaches the graph, as the next steps show.
    EXPECT_EQ(graph.state, MediaGraphState::running) << "the graph stays in its running state";
    machine().clear_journal();
    media_set_volume(-700);
    EXPECT_EQ(calls("IBasicAudio::put_Volume"), 0);
    EXPECT_EQ(media_volume, -700);
}

TEST_F(MediaPlayer, EveryEventIsFreedAndOnlyTheTwoEndsRewind) {
    struct Case {
        std::int32_t code;
        std::intptr_t param1, param2;
        unsigned seeks;
    };
    // Both EC_COMPLETE and EC_USERABORT rewind a repeating file. The other codes, the error abort
    // among them, are freed without a seek and leave media_playing set.
    const Case cases[] = {
        {EC_COMPLETE, 0, 0, 1},       {EC_USERABORT, 0, 0, 1},    {EC_ERRORABORT, VFW_E_INVALID_FILE_FORMAT, 0, 0},
        {EC_REPAINT, 0, 0, 0},        {EC_PAUSED, 0, 0, 0},        {EC_CLOCK_CHANGED, 0, 0, 0},
        {EC_USER + 1, 0x1234, 0x5678, 0},
    };
    create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A new play per case gives a new graph whose counters start at zero, so the expected
        // counts need no running totals.
        ASSERT_EQ(media_play(two_seconds, 1), 1);
        const unsigned graph = last_graph().number;
        machine().clear_journal();
        ASSERT_TRUE(machine().queue_media_event(graph, MediaEventRecord{c.code, c.param1, c.param2}));
        pump_messages();
        const MediaGraphRecord record = last_graph();
        EXPECT_EQ(record.events_freed, 1u);
        EXPECT_EQ(record.events.size(), 0u);
        EXPECT_EQ(record.seeks, c.seeks);
        EXPECT_EQ(record.runs, 1u);
        EXPECT_TRUE(media_playing);
        // The parameters are matched in decimal, so 0x1234 and 0x5678 appear as 4660 and 22136.
        // They must be given back exactly as GetEvent returned them.
        EXPECT_TRUE(journal_in_order({"IMediaEventEx::FreeEventParams(*, " + std::to_string(c.code) + ", " +
                                      std::to_string(c.param1) + ", " + std::to_string(c.param2) + ") = 0"}));
    }
    // Any other message only goes to DefWindowProcA.
    machine().clear_journal();
    EXPECT_EQ(media_notify_window_procedure(media_notify_window, WM_USER, 1, 2), 0);
    EXPECT_EQ(calls("IMediaEventEx::GetEvent"), 0);
    EXPECT_EQ(calls("DefWindowProcA"), 1);
}

TEST_F(MediaPlayer, ResourcesArePlayedFromTemporaryFilesDeletedAtDestroy) {
    create();
    // The module's resources also lie on the host as files, by type and name. This one gives the
    // bytes to compare with the temporary copies.
    const std::string resource = read_file_outside(GAUGE_MODULE_DIR "/radio.res/10/CLICK_RCD");
    ASSERT_FALSE(resource.empty());
    machine().clear_journal();
    const char* first = media_prepare(click_resource);
    const char* second = media_prepare(click_resource);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first, media_temp_files[0]);
    EXPECT_EQ(second, media_temp_files[1]);
    EXPECT_NE(std::string(first), std::string(second)) << "every preparation writes a new file";
    EXPECT_EQ(media_temp_file_count, 2);
    // The file is created with sharing mode 0, so it must be closed before RenderFile can open it.
    // A unique number of 0 makes GetTempFileNameA choose a new name at each call, which keeps the
    // two copies apart.
    EXPECT_TRUE(journal_in_order({
        "FindResourceA(*, \"CLICK_RCD\", 10) = 0x*",
        "SizeofResource(*) = " + std::to_string(resource.size()),
        "GetTempPathA(256) = * \"D:\\\\Temp\\\\\"",
        "GetTempFileNameA(\"D:\\\\Temp\\\\\", \"Res\", 0) = *",
        std::string("CreateFileA(\"") + escaped(first) + "\", 0x40000000, 0x0, 2, 0x100) = 0x*",
        "WriteFile(*, " + std::to_string(resource.size()) + ")*",
        "CloseHandle(*) = 1",
        std::string("IGraphBuilder::RenderFile(*, \"") + escaped(first) + "\", NULL) = 0*",
    }));
    for (const char* path : {first, second}) {
        const auto host = machine().host_path(path);
        ASSERT_TRUE(host.has_value());
        EXPECT_EQ(read_file_outside(*host), resource);
        EXPECT_EQ(std::string(path).rfind("D:\\Temp\\Res", 0), 0u) << path;
    }
    // Host paths are worked out now and kept as copies, so the disk can be checked after the
    // destroy.
    const std::string first_host = *machine().host_path(first);
    const std::string second_host = *machine().host_path(second);

    ASSERT_EQ(media_play(first, 1), 1);
    EXPECT_EQ(last_graph().files.back().path, first);
    machine().clear_journal();
    EXPECT_EQ(media_destroy(), 1);
    // The temporary files are deleted in the order of the table, ahead of the graph's stop.
    EXPECT_TRUE(journal_in_order({std::string("DeleteFileA(\"") + escaped(first) + "\") = 1",
                                  std::string("DeleteFileA(\"") + escaped(second) + "\") = 1",
                                  "IMediaControl::Stop(*) = 0"}));
    EXPECT_FALSE(std::filesystem::exists(first_host));
    EXPECT_FALSE(std::filesystem::exists(second_host));
    EXPECT_EQ(media_temp_file_count, 0);
}

TEST_F(MediaPlayer, TheTemporaryFileTableIsNeverOverrun) {
    create();
    // Entries are filled from 0 upwards, one for each resource prepared, even when the name is the
    // same.
    for (int entry = 0; entry < media_temp_file_capacity; ++entry) {
        ASSERT_EQ(media_prepare(click_resource), media_temp_files[entry]) << entry;
    }
    machine().clear_journal();
    EXPECT_EQ(media_prepare(click_resource), nullptr) << "a full table refuses the resource";
    // The refusal comes before a temporary name is asked for, so no file is created that the table
    // could not record for deletion.
    EXPECT_EQ(calls("GetTempFileNameA"), 0);
    EXPECT_EQ(calls("IGraphBuilder::RenderFile"), 0);
    EXPECT_EQ(media_temp_file_count, media_temp_file_capacity);
    // A file still prepares.
    EXPECT_EQ(media_prepare(one_second), one_second);
    media_destroy();
    // The journal was cleared after the table was filled, so these are the deletions of
    // media_destroy, one for each entry.
    EXPECT_EQ(calls("DeleteFileA"), media_temp_file_capacity);
    EXPECT_TRUE(std::filesystem::is_empty(host("Temp")));
}

TEST_F(MediaPlayer, DestroyStopsLetsEverythingGoInOrderAndCanBeCreatedAgain) {
    create();
    ASSERT_EQ(media_play(two_seconds, 1), 1);
    const std::string window = handle_text(media_notify_window);
    // Keeps the handle itself, so that IsWindow can be asked about the old window after the
    // destroy.
    HWND notify_window = media_notify_window;
    machine().clear_journal();
    EXPECT_EQ(media_destroy(), 1);
    EXPECT_EQ(calls("DeleteFileA"), 0);
    // The first Stop and put_Visible are the pair that media_stop makes; the second put_Visible
    // belongs to the teardown. Notifications are switched off before their window is destroyed,
    // and the window goes before its class, since Windows refuses to unregister a class that still
    // has windows.
    EXPECT_TRUE(journal_in_order({
        "IMediaControl::Stop(*) = 0",
        "IVideoWindow::put_Visible(*, 0)*",
        "IVideoWindow::put_Visible(*, 0)*",
        "IVideoWindow::put_Owner(*, NULL)*",
        "IMediaEventEx::SetNotifyWindow(*, NULL, 0x0, 0) = 0",
        "DestroyWindow(" + window + ") = 1",
        "UnregisterClassA(\"EventNotify\", " + handle_text(module_) + ") = 1",
        "IVideoWindow::Release(*)*",
        "IMediaSeeking::Release(*)*",
        "IBasicAudio::Release(*)*",
        "IMediaEventEx::Release(*)*",
        "IMediaControl::Release(*)*",
        "IGraphBuilder::Release(*) = 0",
    }));
    for (const MediaGraphRecord& graph : machine().media_graphs()) EXPECT_EQ(graph.references, 0u) << graph.number;
    EXPECT_EQ(media_graph, nullptr);
    EXPECT_EQ(media_control, nullptr);
    EXPECT_EQ(media_events, nullptr);
    EXPECT_EQ(media_audio, nullptr);
    EXPECT_EQ(media_seeking, nullptr);
    EXPECT_EQ(media_video_window, nullptr);
    EXPECT_FALSE(IsWindow(notify_window));
    EXPECT_FALSE(media_playing);

    // The next install registers the class again and makes a new window.
    create();
    // RegisterClassA returns 0 on failure, so the pattern asks for a result that starts with a
    // digit from 1 to 9.
    EXPECT_TRUE(journal_in_order({"RegisterClassA(\"EventNotify\", *) = [1-9]*", "CreateWindowExA(*) = 0x*"}));
    EXPECT_EQ(calls("UnregisterClassA"), 1);
    EXPECT_TRUE(IsWindow(media_notify_window));
    EXPECT_EQ(media_play(two_seconds, 1), 1);
}

// The old graph is let go whether or not it stops: the new one plays.
TEST_F(MediaPlayer, PlayGoesOnWhenTheOldGraphDoesNotStop) {
    create();
    ASSERT_EQ(media_play(two_seconds, 1), 1);
    machine().plan_fault(FaultRule{.function = "IMediaControl::Stop", .error = E_FAIL});
    EXPECT_EQ(media_play(one_second, 1), 1);
    const std::vector<MediaGraphRecord> graphs = machine().media_graphs();
    // One graph from media_create and one from each of the two plays. The middle one refused to
    // stop and must still lose every reference.
    ASSERT_EQ(graphs.size(), 3u);
    EXPECT_EQ(graphs[1].references, 0u);
    EXPECT_EQ(graphs[2].state, MediaGraphState::running);
    EXPECT_EQ(calls("ExitProcess"), 0);
}

// -- a graph that cannot be made or driven leaves the host running

enum class Step { create, play, play_removed_file, stop, set_volume, prepare_resource };

// One failure case: the step during which the fault is active and the call it strikes.
struct Failure {
    const char* name;
    Step step;
    const char* function;  // the call that fails; null: none
    // Counted from 1, starting when the fault is planned. A 4 at play therefore means the new
    // graph's fourth query, not one of those made by media_create.
    std::uint64_t nth = 1;
    const char* when = "";
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.name; }

class MediaPlayerFailure : public MediaPlayer, public ::testing::WithParamInterface<Failure> {};

// Each case plans its fault just before the step under test, so that the setup succeeds. Whatever
// failed, the same state must follow: no held graph running, both flags clear, ExitProcess not
// called, and a later play that works.
TEST_P(MediaPlayerFailure, FailsWithNothingPlayingAndALaterPlayTriesAgain) {
    const Failure& failure = GetParam();
    bool exited = false;
    // The exception keeps an ExitProcess call from returning into the player, and the flag records
    // that it happened.
    machine().set_exit_handler([&](const char*, unsigned) { exited = true; throw std::runtime_error("exit"); });
    const auto plan = [&] {
        if (failure.function != nullptr)
            machine().plan_fault(FaultRule{.function = failure.function, .nth = failure.nth,
                                           .argument_pattern = failure.when, .error = E_FAIL});
    };
    if (failure.step == Step::create) {
        plan();
        EXPECT_EQ(media_create(module_, 0, 0, 0, 0), 0);
        EXPECT_TRUE(IsWindow(media_notify_window)) << "the window is made all the same";
        EXPECT_EQ(media_graph, nullptr);
        // This works before the faults are cleared, because the planned fault has already struck
        // its one call.
        EXPECT_EQ(media_prepare(two_seconds), two_seconds) << "a preparation builds a graph again";
    } else {
        create();
        ASSERT_NE(media_prepare(two_seconds), nullptr);
        switch (failure.step) {
            case Step::play:
                plan();
                EXPECT_EQ(media_play(two_seconds, 1), 0);
                break;
            case Step::play_removed_file:
                std::filesystem::remove(host("Music/two_seconds.wav"));
                EXPECT_EQ(media_play(two_seconds, 1), 0);
                break;
            case Step::stop:
                ASSERT_EQ(media_play(two_seconds, 1), 1);
                plan();
                EXPECT_EQ(media_stop(), 0);
                break;
            case Step::set_volume:
                ASSERT_EQ(media_play(two_seconds, 1), 1);
                plan();
                // The level is stored although the graph refused it. The checks after the switch
                // also require that this failure ends the playing.
                EXPECT_EQ(media_set_volume(-500), 0);
                EXPECT_EQ(media_volume, -500);
                break;
            case Step::prepare_resource:
                plan();
                EXPECT_EQ(media_prepare(click_resource), nullptr);
                EXPECT_EQ(media_temp_file_count, 0);
                // GetTempFileNameA with a unique number of 0 creates an empty file itself. When
                // the open that follows fails, that file has to be deleted too.
                EXPECT_TRUE(std::filesystem::is_empty(host("Temp"))) << "no temporary file is left behind";
                break;
            case Step::create: break;
        }
    }
    // Removes a fault that may still be waiting, so that the second attempt below runs
    // undisturbed.
    machine().clear_faults();
    EXPECT_FALSE(exited);
    EXPECT_EQ(calls("ExitProcess"), 0);
    EXPECT_FALSE(any_graph_running());
    EXPECT_FALSE(media_playing);
    EXPECT_FALSE(media_loop);

    ASSERT_EQ(media_play(one_second, 1), 1);
    EXPECT_EQ(last_graph().state, MediaGraphState::running);
    EXPECT_EQ(last_graph().files.back().path, one_second);
    EXPECT_NE(media_prepare(click_resource), nullptr);
    // The handler refers to a local of this test, so it is taken out before that local goes.
    machine().set_exit_handler(nullptr);
}

// The numbers follow the query order: 2 is the events interface, 4 seeking and 5 the video window.
// The argument pattern *Res* limits the CreateFileA fault to the temporary file. Case names become
// part of the test names, so they must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Steps, MediaPlayerFailure,
    ::testing::Values(
        Failure{"graph_at_create", Step::create, "CoCreateInstance"},
        Failure{"events_interface_at_create", Step::create, "IGraphBuilder::QueryInterface", 2},
        Failure{"video_window_at_create", Step::create, "IGraphBuilder::QueryInterface", 5},
        Failure{"graph_at_play", Step::play, "CoCreateInstance"},
        Failure{"seeking_interface_at_play", Step::play, "IGraphBuilder::QueryInterface", 4},
        Failure{"video_window_at_play", Step::play, "IGraphBuilder::QueryInterface", 5},
        Failure{"render_at_play", Step::play, "IGraphBuilder::RenderFile"},
        Failure{"file_removed_since_prepared", Step::play_removed_file, nullptr},
        Failure{"notification_at_play", Step::play, "IMediaEventEx::SetNotifyWindow"},
        Failure{"run_at_play", Step::play, "IMediaControl::Run"},
        Failure{"volume_at_play", Step::play, "IBasicAudio::put_Volume"},
        Failure{"stop", Step::stop, "IMediaControl::Stop"},
        Failure{"volume_while_playing", Step::set_volume, "IBasicAudio::put_Volume"},
        Failure{"temporary_file_name", Step::prepare_resource, "GetTempFileNameA"},
        Failure{"temporary_file_open", Step::prepare_resource, "CreateFileA", 1, "*Res*"},
        Failure{"temporary_folder", Step::prepare_resource, "GetTempPathA"}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

}  // namespace

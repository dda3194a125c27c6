// The filter graph manager: its interfaces and their reference counts,
// play on the machine clock (run, pause, stop, positions), the end of play
// posted to the notification window and queued as EC_COMPLETE, the volume,
// the video window of a graph without video, and the fault plan.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/sim/machine/call.h"
#include "platform/sim/machine/machine.h"
#include "platform/tests/filter_graph_fixture.h"

namespace winsim::testing {
namespace {

std::vector<MSG> delivered;

LRESULT CALLBACK notification_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message >= WM_APP) delivered.push_back(MSG{window, message, wparam, lparam});
    return DefWindowProcA(window, message, wparam, lparam);
}

// A graph holding a WAV of one second, and a hidden window to tell.
class FilterGraph : public FilterGraphTest {
protected:
    void SetUp() override {
        FilterGraphTest::SetUp();
        delivered.clear();
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = notification_procedure;
        window_class.lpszClassName = "GraphNotify";
        RegisterClassA(&window_class);  // already there after the first test
        window_ = CreateWindowExA(0, "GraphNotify", nullptr, WS_CLIPCHILDREN, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                  nullptr);
        ASSERT_NE(window_, nullptr);
        write_file("second.wav", wave(8000, 8000));
        ASSERT_EQ(render("D:\\second.wav"), S_OK);
        control_ = query<IMediaControl>(IID_IMediaControl);
        events_ = query<IMediaEventEx>(IID_IMediaEventEx);
        seeking_ = query<IMediaSeeking>(IID_IMediaSeeking);
    }
    void TearDown() override {
        for (IUnknown* part : std::initializer_list<IUnknown*>{control_, events_, seeking_})
            if (part != nullptr) part->Release();
        DestroyWindow(window_);
        FilterGraphTest::TearDown();
    }

    // Delivers what the thread's queue holds, as the host's message loop does.
    static unsigned pump() {
        unsigned count = 0;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
            ++count;
        }
        return count;
    }

    LONGLONG position() const {
        LONGLONG current = -1;
        EXPECT_EQ(seeking_->GetCurrentPosition(&current), S_OK);
        return current;
    }

    HWND window_ = nullptr;
    IMediaControl* control_ = nullptr;
    IMediaEventEx* events_ = nullptr;
    IMediaSeeking* seeking_ = nullptr;
};

TEST_F(FilterGraph, PlayReachingItsEndPostsTheMessageAndQueuesEcCompleteOnce) {
    ASSERT_EQ(events_->SetNotifyWindow(reinterpret_cast<OAHWND>(window_), WM_APP + 1, 77), S_OK);
    machine().set_clock_ns(10 * seconds_ns);
    ASSERT_EQ(control_->Run(), S_OK);

    machine().set_clock_ns(10 * seconds_ns + seconds_ns / 2);
    EXPECT_EQ(pump(), 0u) << "half way through nothing is posted";
    LONG code = -1;
    LONG_PTR param1 = -1, param2 = -1;
    EXPECT_EQ(events_->GetEvent(&code, &param1, &param2, 0), E_ABORT) << "no event yet";

    machine().set_clock_ns(11 * seconds_ns);
    EXPECT_EQ(pump(), 1u);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].hwnd, window_);
    EXPECT_EQ(delivered[0].message, 0x8001u);
    EXPECT_EQ(delivered[0].wParam, 0u);
    EXPECT_EQ(delivered[0].lParam, 77) << "lParam carries the instance data";
    ASSERT_EQ(events_->GetEvent(&code, &param1, &param2, 0), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(param1, S_OK);
    EXPECT_EQ(param2, 0);
    EXPECT_EQ(events_->FreeEventParams(code, param1, param2), S_OK);
    EXPECT_EQ(events_->GetEvent(&code, &param1, &param2, 0), E_ABORT) << "the queue is empty again";

    // At its end the graph stays running with its position at the end, and tells no more.
    machine().set_clock_ns(14 * seconds_ns);
    EXPECT_EQ(pump(), 0u);
    OAFilterState state = -1;
    ASSERT_EQ(control_->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Running);
    EXPECT_EQ(position(), media_second);

    // Rewound while running, it plays the file again without a new Run.
    LONGLONG start = 0;
    ASSERT_EQ(seeking_->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
    EXPECT_EQ(position(), 0);
    machine().set_clock_ns(15 * seconds_ns);
    EXPECT_EQ(pump(), 1u);
    EXPECT_EQ(delivered.size(), 2u);

    const MediaGraphRecord graph = record();
    EXPECT_EQ(graph.runs, 1u);
    EXPECT_EQ(graph.ends, 2u);
    EXPECT_EQ(graph.seeks, 1u);
    EXPECT_EQ(graph.events.size(), 1u) << "the second EC_COMPLETE waits in the queue";
    EXPECT_EQ(graph.events_taken, 1u);
    EXPECT_EQ(graph.events_freed, 1u);
    EXPECT_EQ(graph.notify_window, reinterpret_cast<std::uintptr_t>(window_));
    const std::vector<std::string> journal = journal_lines();
    EXPECT_EQ(std::count(journal.begin(), journal.end(),
                         "PostMessageA(" + arg::handle(window_).shown + ", 0x8001, 0x0, 0x4D) = 1"),
              2);
}

TEST_F(FilterGraph, WithoutAWindowOrWithNoNotifyTheEndIsOnlyQueued) {
    struct Case {
        bool window;
        LONG flags;
    } cases[] = {{false, 0}, {true, AM_MEDIAEVENT_NONOTIFY}};
    std::uint64_t now = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(events_->SetNotifyWindow(c.window ? reinterpret_cast<OAHWND>(window_) : 0, WM_APP + 1, 0), S_OK);
        ASSERT_EQ(events_->SetNotifyFlags(c.flags), S_OK);
        LONG flags = -1;
        ASSERT_EQ(events_->GetNotifyFlags(&flags), S_OK);
        EXPECT_EQ(flags, c.flags);
        LONGLONG start = 0;
        ASSERT_EQ(seeking_->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning),
                  S_OK);
        ASSERT_EQ(control_->Run(), S_OK);
        now += 2 * seconds_ns;
        machine().set_clock_ns(now);
        EXPECT_EQ(pump(), 0u) << "window " << c.window;
        LONG code = 0;
        LONG_PTR param1 = 0, param2 = 0;
        EXPECT_EQ(events_->GetEvent(&code, &param1, &param2, 0), S_OK);
        EXPECT_EQ(code, EC_COMPLETE);
    }
    EXPECT_EQ(events_->SetNotifyFlags(2), E_INVALIDARG);
}

TEST_F(FilterGraph, EventsQueuedByTheControlPlaneArePostedAndTaken) {
    ASSERT_EQ(events_->SetNotifyWindow(reinterpret_cast<OAHWND>(window_), WM_APP + 1, 5), S_OK);
    ASSERT_TRUE(machine().queue_media_event(1, {EC_ERRORABORT, static_cast<std::intptr_t>(E_FAIL), 0}));
    ASSERT_TRUE(machine().queue_media_event(1, {EC_USERABORT, 0, 0}));
    EXPECT_FALSE(machine().queue_media_event(2, {EC_COMPLETE, 0, 0})) << "there is no graph 2";
    EXPECT_EQ(pump(), 2u);
    struct Expected {
        LONG code;
        LONG_PTR param1;
    } expected[] = {{EC_ERRORABORT, E_FAIL}, {EC_USERABORT, 0}};
    for (const Expected& e : expected) {
        LONG code = 0;
        LONG_PTR param1 = 0, param2 = 0;
        ASSERT_EQ(events_->GetEvent(&code, &param1, &param2, 0), S_OK);
        EXPECT_EQ(code, e.code);
        EXPECT_EQ(param1, e.param1);
    }
}

TEST_F(FilterGraph, ThePositionMovesWithTheMachineClockWhileRunning) {
    struct Step {
        std::uint64_t at_ms;
        const char* action;  // run, pause, stop, seek (to 0.25 s) or check
        LONGLONG position_ms;
        OAFilterState state;
    } steps[] = {
        {1000, "check", 0, State_Stopped},   {1000, "run", 0, State_Running},
        {1300, "check", 300, State_Running}, {1300, "pause", 300, State_Paused},
        {5000, "check", 300, State_Paused},  {5000, "run", 300, State_Running},
        {5200, "stop", 500, State_Stopped},  // Stop keeps the position
        {9000, "run", 500, State_Running},   {9100, "seek", 250, State_Running},
        {9400, "check", 550, State_Running}, {9900, "check", 1000, State_Running},  // the end holds
    };
    for (const Step& step : steps) {
        machine().set_clock_ns(step.at_ms * 1'000'000);
        const std::string action = step.action;
        if (action == "run") {
            EXPECT_EQ(control_->Run(), S_OK);
        } else if (action == "pause") {
            EXPECT_EQ(control_->Pause(), S_OK);
        } else if (action == "stop") {
            EXPECT_EQ(control_->Stop(), S_OK);
        } else if (action == "seek") {
            LONGLONG to = media_second / 4;
            EXPECT_EQ(seeking_->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning),
                      S_OK);
        }
        EXPECT_EQ(position(), step.position_ms * 10'000) << action << " at " << step.at_ms << " ms";
        OAFilterState state = -1;
        EXPECT_EQ(control_->GetState(0, &state), S_OK);
        EXPECT_EQ(state, step.state) << action << " at " << step.at_ms << " ms";
        EXPECT_EQ(record().position_ns, static_cast<std::uint64_t>(step.position_ms) * 1'000'000);
    }
    const MediaGraphRecord graph = record();
    EXPECT_EQ(graph.runs, 3u);
    EXPECT_EQ(graph.pauses, 1u);
    EXPECT_EQ(graph.stops, 1u);
    EXPECT_EQ(graph.state, MediaGraphState::running);
}

TEST_F(FilterGraph, PositionsAreSetAbsoluteRelativeOrIncrementalWithinTheMedia) {
    struct Case {
        LONGLONG current;
        DWORD current_flags;
        LONGLONG stop;
        DWORD stop_flags;
        HRESULT result;
        LONGLONG current_after, stop_after;
    } cases[] = {
        {media_second / 2, AM_SEEKING_AbsolutePositioning, 0, AM_SEEKING_NoPositioning, S_OK, media_second / 2,
         media_second},
        {media_second / 10, AM_SEEKING_RelativePositioning, -media_second / 10, AM_SEEKING_RelativePositioning, S_OK,
         media_second * 6 / 10, media_second * 9 / 10},
        {0, AM_SEEKING_NoPositioning, media_second / 5, AM_SEEKING_IncrementalPositioning, S_OK,
         media_second * 6 / 10, media_second * 8 / 10},
        {-1, AM_SEEKING_AbsolutePositioning, 0, AM_SEEKING_NoPositioning, E_INVALIDARG, media_second * 6 / 10,
         media_second * 8 / 10},
        {0, AM_SEEKING_NoPositioning, media_second + 1, AM_SEEKING_AbsolutePositioning, E_INVALIDARG,
         media_second * 6 / 10, media_second * 8 / 10},
        {0x7FFFFFFFFFFFFFFFLL, AM_SEEKING_RelativePositioning, 0, AM_SEEKING_NoPositioning, E_INVALIDARG,
         media_second * 6 / 10, media_second * 8 / 10},
        {0, AM_SEEKING_IncrementalPositioning, 0, AM_SEEKING_NoPositioning, E_INVALIDARG, media_second * 6 / 10,
         media_second * 8 / 10},
        {0, AM_SEEKING_AbsolutePositioning | AM_SEEKING_ReturnTime, media_second,
         AM_SEEKING_AbsolutePositioning | AM_SEEKING_ReturnTime, S_OK, 0, media_second},
    };
    for (const Case& c : cases) {
        LONGLONG current = c.current, stop = c.stop;
        EXPECT_EQ(seeking_->SetPositions(&current, c.current_flags, &stop, c.stop_flags), c.result)
            << c.current << " " << c.current_flags << " " << c.stop << " " << c.stop_flags;
        LONGLONG current_after = -1, stop_after = -1;
        ASSERT_EQ(seeking_->GetPositions(&current_after, &stop_after), S_OK);
        EXPECT_EQ(current_after, c.current_after);
        EXPECT_EQ(stop_after, c.stop_after);
    }
    EXPECT_EQ(seeking_->SetPositions(nullptr, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning),
              E_POINTER);

    // Play ends at an earlier stop position.
    LONGLONG current = 0, stop = media_second / 2;
    ASSERT_EQ(seeking_->SetPositions(&current, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_AbsolutePositioning),
              S_OK);
    ASSERT_EQ(control_->Run(), S_OK);
    machine().set_clock_ns(seconds_ns / 2);
    EXPECT_EQ(record().ends, 1u);
    EXPECT_EQ(position(), media_second / 2);
    LONGLONG duration = 0;
    ASSERT_EQ(seeking_->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, media_second);
}

TEST_F(FilterGraph, TheVolumeAndBalanceOfTheSoundRendererStayInTheirRanges) {
    IBasicAudio* audio = query<IBasicAudio>(IID_IBasicAudio);
    struct Case {
        bool balance;
        LONG value;
        HRESULT result;
        LONG kept;
    } cases[] = {
        {false, -500, S_OK, -500},        {false, 0, S_OK, 0},           {false, -10000, S_OK, -10000},
        {false, 1, E_INVALIDARG, -10000}, {false, -10001, E_INVALIDARG, -10000},
        {true, 10000, S_OK, 10000},       {true, -10000, S_OK, -10000},  {true, 10001, E_INVALIDARG, -10000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.balance ? audio->put_Balance(c.value) : audio->put_Volume(c.value), c.result) << c.value;
        LONG value = 1;
        EXPECT_EQ(c.balance ? audio->get_Balance(&value) : audio->get_Volume(&value), S_OK);
        EXPECT_EQ(value, c.kept);
    }
    EXPECT_EQ(record().volume, -10000);
    EXPECT_EQ(record().balance, -10000);
    audio->Release();

    // A graph with nothing rendered has no sound renderer, and nothing to seek.
    IBasicAudio* empty_audio = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IBasicAudio,
                               reinterpret_cast<void**>(&empty_audio)),
              S_OK);
    EXPECT_EQ(empty_audio->put_Volume(-100), E_NOTIMPL);
    IMediaSeeking* empty_seeking = nullptr;
    ASSERT_EQ(empty_audio->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&empty_seeking)), S_OK);
    LONGLONG position = 0;
    EXPECT_EQ(empty_seeking->GetCurrentPosition(&position), E_NOTIMPL);
    empty_seeking->Release();
    EXPECT_EQ(empty_audio->Release(), 0u);
}

TEST_F(FilterGraph, TheVideoWindowOfASoundFileRefusesEveryCallAndTheJournalKeepsThem) {
    IVideoWindow* video = query<IVideoWindow>(IID_IVideoWindow);
    EXPECT_EQ(video->put_Owner(static_cast<OAHWND>(panel_window)), E_NOINTERFACE);
    EXPECT_EQ(video->put_WindowStyle(WS_CHILD | WS_CLIPCHILDREN), E_NOINTERFACE);
    EXPECT_EQ(video->SetWindowPosition(0, 0, 0, 0), E_NOINTERFACE);
    EXPECT_EQ(video->SetWindowForeground(OATRUE), E_NOINTERFACE);
    EXPECT_EQ(video->put_Visible(OAFALSE), E_NOINTERFACE);
    LONG visible = 5;
    EXPECT_EQ(video->get_Visible(&visible), E_NOINTERFACE);
    EXPECT_EQ(visible, 0);
    const std::string self = arg::handle(video).shown;
    const std::vector<std::string> journal = journal_lines();
    for (const std::string& line :
         {"IVideoWindow::put_Owner(" + self + ", 0x10010) = 0x80004002, error 2147500034",
          "IVideoWindow::put_WindowStyle(" + self + ", 0x42000000) = 0x80004002, error 2147500034",
          "IVideoWindow::SetWindowPosition(" + self + ", 0, 0, 0, 0) = 0x80004002, error 2147500034",
          "IVideoWindow::SetWindowForeground(" + self + ", -1) = 0x80004002, error 2147500034",
          "IVideoWindow::put_Visible(" + self + ", 0) = 0x80004002, error 2147500034"})
        EXPECT_NE(std::find(journal.begin(), journal.end(), line), journal.end()) << line;
    video->Release();
}

TEST_F(FilterGraph, EveryInterfaceIsOnePartOfOneObjectWhoseReferencesEndIt) {
    struct Part {
        const IID* interface_id;
        const char* counted_as;
    } parts[] = {
        {&IID_IUnknown, "IGraphBuilder"},     {&IID_IFilterGraph, "IGraphBuilder"},
        {&IID_IGraphBuilder, "IGraphBuilder"}, {&IID_IMediaControl, "IMediaControl"},
        {&IID_IMediaEvent, "IMediaEventEx"},   {&IID_IMediaEventEx, "IMediaEventEx"},
        {&IID_IMediaSeeking, "IMediaSeeking"}, {&IID_IBasicAudio, "IBasicAudio"},
        {&IID_IVideoWindow, "IVideoWindow"},
    };
    const unsigned before = record().references;  // the graph and the fixture's three parts
    EXPECT_EQ(before, 4u);
    std::vector<IUnknown*> held;
    for (const Part& part : parts) {
        void* object = nullptr;
        ASSERT_EQ(control_->QueryInterface(*part.interface_id, &object), S_OK) << part.counted_as;
        held.push_back(static_cast<IUnknown*>(object));
        const MediaGraphRecord graph = record();
        EXPECT_EQ(graph.references, before + held.size());
        const auto counted = std::find_if(graph.interfaces.begin(), graph.interfaces.end(),
                                          [&](const MediaInterfaceReferences& i) { return i.name == part.counted_as; });
        ASSERT_NE(counted, graph.interfaces.end());
        EXPECT_GE(counted->references, 1);
    }
    EXPECT_EQ(held[0], static_cast<IUnknown*>(graph_)) << "IUnknown is the graph's identity";
    EXPECT_EQ(held[3], static_cast<IUnknown*>(control_));
    EXPECT_EQ(held[4], held[5]) << "IMediaEvent and IMediaEventEx are one part";

    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(graph_->QueryInterface(IID_IDirectSound8, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(graph_->QueryInterface(IID_IMediaControl, nullptr), E_POINTER);
    EXPECT_EQ(control_->AddRef(), before + held.size() + 1);
    EXPECT_EQ(control_->Release(), before + held.size());

    for (IUnknown* part : held) part->Release();
    // Released through the wrong part: the object's count is right, the part's shows it.
    events_->AddRef();
    seeking_->Release();
    seeking_ = nullptr;
    const MediaGraphRecord mixed = record();
    EXPECT_EQ(mixed.references, 4u);
    const std::vector<std::pair<std::string, int>> expected = {
        {"IGraphBuilder", 1}, {"IMediaControl", 1}, {"IMediaEventEx", 2},
        {"IMediaSeeking", 0}, {"IBasicAudio", 0},   {"IVideoWindow", 0},
    };
    ASSERT_EQ(mixed.interfaces.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(mixed.interfaces[i].name, expected[i].first);
        EXPECT_EQ(mixed.interfaces[i].references, expected[i].second) << expected[i].first;
    }

    events_->Release();
    events_->Release();
    events_ = nullptr;
    control_->Release();
    control_ = nullptr;
    EXPECT_EQ(graph_->Release(), 0u);
    graph_ = nullptr;
    const MediaGraphRecord ended = record();
    EXPECT_EQ(ended.references, 0u);
    for (const MediaInterfaceReferences& part : ended.interfaces) EXPECT_EQ(part.references, 0) << part.name;
    EXPECT_FALSE(machine().queue_media_event(1, {EC_COMPLETE, 0, 0})) << "a released graph takes no events";
}

// A graph plays as long as its longest file, also one rendered while it runs.
TEST_F(FilterGraph, AFileRenderedWhileRunningLengthensThePlay) {
    write_file("three.wav", wave(8000, 24000));
    ASSERT_EQ(control_->Run(), S_OK);
    machine().set_clock_ns(seconds_ns / 2);
    ASSERT_EQ(render("D:\\three.wav"), S_OK);
    machine().set_clock_ns(2 * seconds_ns);
    EXPECT_EQ(record().ends, 0u);
    EXPECT_EQ(position(), 2 * media_second);
    machine().set_clock_ns(3 * seconds_ns);
    EXPECT_EQ(record().ends, 1u);
    EXPECT_EQ(record().files.size(), 2u);
    EXPECT_EQ(record().duration_ns, 3 * seconds_ns);
}

TEST_F(FilterGraph, AGraphWithNothingRenderedRunsAndNeverEnds) {
    IMediaControl* control = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IMediaControl,
                               reinterpret_cast<void**>(&control)),
              S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    machine().set_clock_ns(100 * seconds_ns);
    EXPECT_EQ(record().ends, 0u);
    EXPECT_EQ(record().state, MediaGraphState::running);
    EXPECT_EQ(control->Release(), 0u);
    EXPECT_EQ(record().state, MediaGraphState::stopped) << "a graph that ends stops";
    EXPECT_EQ(machine().media_graphs().size(), 2u);
}

// A module that makes a graph for every play leaves a bounded list: the
// machine forgets released graphs beyond the latest 32, never one that is
// not released, and the numbers go on rising from where they were.
TEST_F(FilterGraphTest, ReleasedGraphsAreForgottenBeyondTheLatestAndLiveOnesKept) {
    const struct {
        unsigned made;  // graphs made and released, after the fixture's
        std::vector<unsigned> kept_alive;  // of those, left unreleased
    } cases[] = {{10, {}}, {32, {}}, {500, {}}, {300, {5, 150, 299}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.made);
        machine().reset();
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        std::vector<IGraphBuilder*> alive;
        for (unsigned n = 1; n <= c.made; ++n) {
            IGraphBuilder* graph = nullptr;
            ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                       reinterpret_cast<void**>(&graph)),
                      S_OK);
            if (std::find(c.kept_alive.begin(), c.kept_alive.end(), n) != c.kept_alive.end()) alive.push_back(graph);
            else graph->Release();
        }
        const std::vector<MediaGraphRecord> graphs = machine().media_graphs();
        const std::size_t released = c.made - c.kept_alive.size();
        EXPECT_EQ(graphs.size(), std::min<std::size_t>(released, 32) + c.kept_alive.size());
        // The released kept are the latest: numbers up to the last made, in order.
        std::vector<unsigned> released_numbers;
        for (const MediaGraphRecord& graph : graphs)
            if (graph.references == 0) released_numbers.push_back(graph.number);
        ASSERT_FALSE(released_numbers.empty());
        EXPECT_TRUE(std::is_sorted(released_numbers.begin(), released_numbers.end()));
        EXPECT_EQ(released_numbers.back(), c.made);  // none of the cases keeps the last alive
        std::vector<unsigned> live;
        for (const MediaGraphRecord& graph : machine().live_media_graphs()) live.push_back(graph.number);
        EXPECT_EQ(live, c.kept_alive) << "the graphs not released are listed, and only they";
        for (unsigned number : c.kept_alive)
            EXPECT_TRUE(machine().queue_media_event(number, {EC_USERABORT, 0, 0})) << "graph " << number << " is alive";
        EXPECT_FALSE(machine().queue_media_event(1, {EC_USERABORT, 0, 0})) << "graph 1 was released";
        for (IGraphBuilder* graph : alive) graph->Release();
        // The next graph takes the next number, whatever was forgotten.
        IGraphBuilder* next = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&next)),
                  S_OK);
        EXPECT_EQ(machine().media_graphs().back().number, c.made + 1);
        next->Release();
        CoUninitialize();
    }
}

TEST_F(FilterGraph, TheFaultPlanFailsCreationRenderingAndAnyMethod) {
    machine().plan_fault({.function = "CoCreateInstance", .argument_pattern = "{E436EBB3-*"});
    IGraphBuilder* failed_graph = reinterpret_cast<IGraphBuilder*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&failed_graph)),
              E_FAIL);
    EXPECT_EQ(failed_graph, nullptr);
    EXPECT_EQ(machine().media_graphs().size(), 1u) << "no graph was made";

    machine().plan_fault({.function = "IGraphBuilder::RenderFile",
                          .argument_pattern = "*second.wav",
                          .error = static_cast<std::int64_t>(VFW_E_CANNOT_RENDER)});
    EXPECT_EQ(render("D:\\second.wav"), VFW_E_CANNOT_RENDER);
    EXPECT_EQ(render("D:\\second.wav"), S_OK) << "only the first matching call fails";

    machine().plan_fault({.function = "IMediaControl::Run", .from_then_on = true});
    machine().plan_fault({.function = "IGraphBuilder::QueryInterface", .nth = 2});
    machine().plan_fault({.function = "IBasicAudio::put_Volume", .error = static_cast<std::int64_t>(E_UNEXPECTED)});
    EXPECT_EQ(control_->Run(), E_FAIL);
    EXPECT_EQ(control_->Run(), E_FAIL);
    EXPECT_EQ(record().runs, 0u);
    EXPECT_EQ(record().state, MediaGraphState::stopped);
    IBasicAudio* audio = query<IBasicAudio>(IID_IBasicAudio);
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(graph_->QueryInterface(IID_IVideoWindow, &object), E_FAIL);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(audio->put_Volume(-100), E_UNEXPECTED);
    EXPECT_EQ(record().volume, 0);
    audio->Release();
    EXPECT_EQ(machine().injected_faults(), 6u);
}

}  // namespace
}  // namespace winsim::testing

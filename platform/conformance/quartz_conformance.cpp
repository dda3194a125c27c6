// quartz: the filter graph manager rendering a small WAV, the paths it
// refuses, and the return codes of IMediaControl, IMediaSeeking,
// IMediaEvent, IBasicAudio and IVideoWindow on a sound-only graph.
#include <string>

#include "platform/conformance/conformance_fixture.h"

namespace conformance {
namespace {

// One second in media time (100-nanosecond units).
constexpr LONGLONG media_second = 10'000'000;

class Quartz : public ConformanceTest {
protected:
    void SetUp() override {
        ConformanceTest::SetUp();
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph_)),
                  S_OK);
    }
    void TearDown() override {
        if (graph_ != nullptr) graph_->Release();
        CoUninitialize();
        ConformanceTest::TearDown();
    }
    HRESULT render(const std::string& windows_path) {
        return graph_->RenderFile(wide_text(windows_path).c_str(), nullptr);
    }
    template <class Interface>
    Interface* query(REFIID interface_id) {
        void* object = nullptr;
        EXPECT_EQ(graph_->QueryInterface(interface_id, &object), S_OK);
        return static_cast<Interface*>(object);
    }

    IGraphBuilder* graph_ = nullptr;
};

TEST_F(Quartz, PathsThatLeadToNoFileAreRefusedAsTheKernelRefusesToOpenThem) {
    ASSERT_TRUE(CreateDirectoryA(path("Music").c_str(), nullptr));
    struct Case {
        const char* name;
        HRESULT result;
    } cases[] = {
        {"gone.wav", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {"Gone\\a.wav", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
    };
    for (const Case& c : cases) EXPECT_EQ(render(path(c.name)), c.result) << c.name;
}

TEST_F(Quartz, AFileOfNoMediaKindIsRefused) {
    write_file("notes.wav", std::string(64, 'n'));
    EXPECT_EQ(render(path("notes.wav")), VFW_E_UNSUPPORTED_STREAM);
}

TEST_F(Quartz, ARenderedWavRunsPausesStopsAndSeeksWithinItsDuration) {
    write_file("second.wav", wave_file(8000, 8000));
    ASSERT_EQ(render(path("second.wav")), S_OK);
    IMediaControl* control = query<IMediaControl>(IID_IMediaControl);
    IMediaSeeking* seeking = query<IMediaSeeking>(IID_IMediaSeeking);
    IMediaEventEx* events = query<IMediaEventEx>(IID_IMediaEventEx);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(seeking, nullptr);
    ASSERT_NE(events, nullptr);

    LONGLONG duration = 0;
    ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, media_second) << "8000 bytes at 8000 bytes a second";
    LONGLONG current = media_second / 2, stop = 0;
    EXPECT_EQ(seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_NoPositioning), S_OK);
    LONGLONG current_after = -1, stop_after = -1;
    ASSERT_EQ(seeking->GetPositions(&current_after, &stop_after), S_OK);
    EXPECT_EQ(current_after, media_second / 2);
    EXPECT_EQ(stop_after, media_second);

    const HRESULT ran = control->Run();
    EXPECT_TRUE(ran == S_OK || ran == S_FALSE) << std::hex << ran;
    OAFilterState state = -1;
    EXPECT_TRUE(SUCCEEDED(control->GetState(1000, &state)));
    EXPECT_EQ(state, State_Running);
    const HRESULT paused = control->Pause();
    EXPECT_TRUE(paused == S_OK || paused == S_FALSE) << std::hex << paused;
    EXPECT_TRUE(SUCCEEDED(control->GetState(1000, &state)));
    EXPECT_EQ(state, State_Paused);
    EXPECT_EQ(control->Stop(), S_OK);
    EXPECT_EQ(control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);

    LONG code = -1;
    LONG_PTR first = 0, second = 0;
    while (events->GetEvent(&code, &first, &second, 0) == S_OK) {
        EXPECT_NE(code, EC_COMPLETE) << "the play did not reach its end";
        EXPECT_EQ(events->FreeEventParams(code, first, second), S_OK);
    }
    EXPECT_EQ(events->GetEvent(&code, &first, &second, 0), E_ABORT) << "the queue is empty";

    events->Release();
    seeking->Release();
    control->Release();
}

// A position to set given as a null pointer.
TEST_F(Quartz, SeekingToANullPositionIsRefused) {
    write_file("second.wav", wave_file(8000, 8000));
    ASSERT_EQ(render(path("second.wav")), S_OK);
    IMediaSeeking* seeking = query<IMediaSeeking>(IID_IMediaSeeking);
    ASSERT_NE(seeking, nullptr);
    EXPECT_EQ(seeking->SetPositions(nullptr, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning),
              E_POINTER);
    seeking->Release();
}

TEST_F(Quartz, TheSoundRendererTakesVolumesWithinItsRange) {
    write_file("second.wav", wave_file(8000, 8000));
    ASSERT_EQ(render(path("second.wav")), S_OK);
    IBasicAudio* audio = query<IBasicAudio>(IID_IBasicAudio);
    ASSERT_NE(audio, nullptr);
    struct Case {
        LONG volume;
        HRESULT result;
    } cases[] = {{0, S_OK}, {-10000, S_OK}, {-2500, S_OK}, {1, E_INVALIDARG}, {-10001, E_INVALIDARG}};
    for (const Case& c : cases) EXPECT_EQ(audio->put_Volume(c.volume), c.result) << c.volume;
    LONG volume = 1;
    ASSERT_EQ(audio->get_Volume(&volume), S_OK);
    EXPECT_EQ(volume, -2500);
    audio->Release();
}

TEST_F(Quartz, TheVideoWindowOfASoundOnlyGraphRefusesItsMethods) {
    write_file("second.wav", wave_file(8000, 8000));
    ASSERT_EQ(render(path("second.wav")), S_OK);
    IVideoWindow* video = query<IVideoWindow>(IID_IVideoWindow);
    ASSERT_NE(video, nullptr);
    LONG visible = 0;
    EXPECT_EQ(video->get_Visible(&visible), E_NOINTERFACE);
    EXPECT_EQ(video->put_Visible(OAFALSE), E_NOINTERFACE);
    video->Release();
}

}  // namespace
}  // namespace conformance

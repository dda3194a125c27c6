// The bench's sound capture over a long session: a module that makes a
// filter graph for every play, as the radio does, leaves the machine's list
// of graphs and what the capture follows and keeps bounded, and every play
// and stop is still told.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/serve/sound_capture.h"
#include "platform/sim/machine/machine.h"
#include "platform/windows_api.h"

namespace host::serve {
namespace {

namespace fs = std::filesystem;

TEST(SoundCaptureTest, ManyPlaysLeaveWhatIsHeldAndLookedAtBounded) {
    winsim::Machine& machine = winsim::Machine::instance();
    machine.reset();
    const fs::path folder = fs::temp_directory_path() / ("sound-capture-test-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // A WAV of one second of silence, 8000 bytes a second.
    std::string wave = "RIFF";
    auto put = [&](std::uint32_t value, int bytes) {
        for (int k = 0; k < bytes; ++k) wave += static_cast<char>((value >> (8 * k)) & 0xFF);
    };
    put(36 + 8000, 4);
    wave += "WAVEfmt ";
    put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(8000, 4), put(1, 2), put(8, 2);
    wave += "data";
    put(8000, 4);
    wave += std::string(8000, '\x80');
    std::ofstream(folder / "tick.wav", std::ios::binary) << wave;
    std::u16string windows_path;
    for (char c : machine.windows_path((folder / "tick.wav").string())) windows_path += static_cast<char16_t>(c);

    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    SoundCapture capture;
    unsigned plays = 0, stops = 0;
    auto tell = [&](const SoundNote& note) {
        EXPECT_EQ(note.kind, "file");
        (note.action == "play" ? plays : stops) += 1;
    };
    const struct {
        unsigned presses;  // total so far
    } cases[] = {{10}, {100}, {1000}};
    unsigned made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.presses);
        for (; made < c.presses; ++made) {
            IGraphBuilder* graph = nullptr;
            ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                       reinterpret_cast<void**>(&graph)),
                      S_OK);
            ASSERT_EQ(graph->RenderFile(windows_path.c_str(), nullptr), S_OK);
            IMediaControl* control = nullptr;
            ASSERT_EQ(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
            ASSERT_EQ(control->Run(), S_OK);
            capture.look(tell);
            control->Release();
            graph->Release();
            capture.look(tell);
        }
        EXPECT_EQ(plays, c.presses);
        EXPECT_EQ(stops, c.presses) << "a released graph's play is told stopped";
        EXPECT_EQ(capture.graphs_followed(), 0u);
        EXPECT_LE(capture.sources_kept(), SoundCapture::most_sources);
        EXPECT_LE(machine.media_graphs().size(), 32u);
        EXPECT_TRUE(machine.live_media_graphs().empty());
    }
    // The latest play's audio is still there for the page to fetch.
    std::string error;
    const auto body = capture.body("file-" + std::to_string(made) + "-1", error);
    ASSERT_TRUE(body) << error;
    EXPECT_EQ(body->bytes, wave);
    CoUninitialize();
    machine.reset();
    fs::remove_all(folder);
}

}  // namespace
}  // namespace host::serve

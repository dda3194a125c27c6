// What RenderFile makes of a file on the simulated drives: the kinds of
// media the graph recognises by their signatures, a WAV's duration from its
// header, the durations the machine gives the other kinds, and the codes
// of the files and paths it refuses.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/sim/machine/call.h"
#include "platform/sim/machine/machine.h"
#include "platform/tests/filter_graph_fixture.h"

namespace winsim::testing {
namespace {

using MediaFiles = FilterGraphTest;

const std::string asf_header = std::string("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);

TEST_F(MediaFiles, RenderFileTakesTheKindsItRecognisesAndRefusesTheRest) {
    struct Case {
        const char* what;
        std::string content;
        HRESULT result;
        MediaKind kind;
        LONGLONG duration;  // media time
    } cases[] = {
        {"a WAV: 44100 data bytes at 22050 a second", wave(22050, 44100), S_OK, MediaKind::wav, 2 * media_second},
        {"a WAV of 16-bit stereo at 44100", riff("WAVE", chunk("fmt ", pcm_format(2, 44100, 16)) +
                                                           chunk("data", std::string(17640, '\0'))),
         S_OK, MediaKind::wav, media_second / 10},
        {"a WAV whose odd-sized LIST chunk comes first and data before fmt",
         riff("WAVE", chunk("LIST", "abc") + chunk("data", std::string(11025, '\0')) +
                          chunk("fmt ", pcm_format(1, 22050, 8))),
         S_OK, MediaKind::wav, media_second / 2},
        {"a WAV whose data chunk claims more than the file holds",
         riff("WAVE", chunk("fmt ", pcm_format(1, 8000, 8))) + "data" + little_endian(1000000, 4) +
             std::string(2000, '\0'),
         S_OK, MediaKind::wav, media_second / 4},
        {"a WAV of no data", wave(22050, 0), S_OK, MediaKind::wav, 0},
        {"an MP3 with an ID3 tag", "ID3\x03" + std::string(40, '\0'), S_OK, MediaKind::mp3, 10 * media_second},
        {"an MP3 starting with a frame", std::string("\xFF\xFB\x90\x44") + std::string(400, '\0'), S_OK,
         MediaKind::mp3, 10 * media_second},
        {"a MIDI file", "MThd" + little_endian(6, 4) + std::string(6, '\0'), S_OK, MediaKind::midi,
         10 * media_second},
        {"a RIFF MIDI file", riff("RMID", chunk("data", "MThd")), S_OK, MediaKind::midi, 10 * media_second},
        {"a WMA file", asf_header + std::string(100, '\0'), S_OK, MediaKind::wma, 10 * media_second},
        {"text", "No file assigned.", VFW_E_UNSUPPORTED_STREAM},
        {"an empty file", "", VFW_E_UNSUPPORTED_STREAM},
        {"a RIFF AVI file", riff("AVI ", chunk("LIST", "hdrl")), VFW_E_UNSUPPORTED_STREAM},
        {"a frame sync of no layer", std::string("\xFF\xF9\x90\x44", 4), VFW_E_UNSUPPORTED_STREAM},
        {"an ASF header cut short", asf_header.substr(0, 10), VFW_E_UNSUPPORTED_STREAM},
        {"a WAV without data", riff("WAVE", chunk("fmt ", pcm_format(1, 22050, 8))), VFW_E_INVALID_FILE_FORMAT},
        {"a WAV without fmt", riff("WAVE", chunk("data", "abcd")), VFW_E_INVALID_FILE_FORMAT},
        {"a WAV whose fmt is too short", riff("WAVE", chunk("fmt ", "12345678") + chunk("data", "ab")),
         VFW_E_INVALID_FILE_FORMAT},
        {"a WAV of 0 bytes a second",
         riff("WAVE", chunk("fmt ", std::string(16, '\0')) + chunk("data", "ab")), VFW_E_INVALID_FILE_FORMAT},
    };
    unsigned rendered = 0;
    for (const Case& c : cases) {
        write_file("Music/media.bin", c.content);
        EXPECT_EQ(render("D:\\Music\\media.bin"), c.result) << c.what;
        const MediaGraphRecord graph = record();
        if (c.result != S_OK) {
            EXPECT_EQ(graph.files.size(), rendered) << c.what << ": a refused file adds nothing";
            continue;
        }
        ++rendered;
        ASSERT_EQ(graph.files.size(), rendered) << c.what;
        EXPECT_EQ(graph.files.back().path, "D:\\Music\\media.bin") << c.what;
        EXPECT_EQ(graph.files.back().kind, c.kind) << c.what;
        EXPECT_EQ(static_cast<LONGLONG>(graph.files.back().duration_ns / 100), c.duration) << c.what;
    }
    EXPECT_EQ(record().duration_ns, 10 * seconds_ns) << "the graph lasts as long as its longest file";
}

TEST_F(MediaFiles, PathsThatLeadToNoFileAreRefusedAsTheKernelRefusesThem) {
    write_file("Music/song.wav", wave(8000, 8000));
    struct Case {
        const char* path;
        HRESULT result;
    } cases[] = {
        {"D:\\Music\\SONG.WAV", S_OK},  // names without regard to case
        {"Music/song.wav", S_OK},      // relative to the current directory, D:\ .
        {"D:\\Music\\missing.wav", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {"No file assigned.", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {"D:\\Nowhere\\song.wav", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
        {"D:\\Music", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)},
        {"Q:\\song.wav", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},  // a drive the machine does not have
        {"D:\\Music\\nul.wav", HRESULT_FROM_WIN32(ERROR_INVALID_NAME)},
        {"", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
    };
    for (const Case& c : cases) EXPECT_EQ(render(c.path), c.result) << c.path;
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), static_cast<HRESULT>(0x80070002));
    EXPECT_EQ(graph_->RenderFile(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(record().files.size(), 2u);
    const std::vector<std::string> journal = journal_lines();
    EXPECT_NE(std::find(journal.begin(), journal.end(),
                        "IGraphBuilder::RenderFile(" + arg::handle(graph_).shown +
                            ", \"D:\\\\Music\\\\missing.wav\", NULL) = 0x80070002, error 2147942402"),
              journal.end());
}

TEST_F(MediaFiles, TheOtherKindsLastWhatTheMachineSaysWhenTheyAreRendered) {
    write_file("a.mid", "MThd" + little_endian(6, 4) + std::string(6, '\0'));
    write_file("b.mp3", "ID3\x04" + std::string(20, '\0'));
    EXPECT_EQ(machine().media_duration(MediaKind::midi), 10 * seconds_ns);
    ASSERT_EQ(render("D:\\a.mid"), S_OK);
    machine().set_media_duration(MediaKind::midi, 2 * seconds_ns + seconds_ns / 2);
    machine().set_media_duration(MediaKind::mp3, 3 * seconds_ns);
    ASSERT_EQ(render("D:\\a.mid"), S_OK);
    ASSERT_EQ(render("D:\\b.mp3"), S_OK);
    const MediaGraphRecord graph = record();
    ASSERT_EQ(graph.files.size(), 3u);
    EXPECT_EQ(graph.files[0].duration_ns, 10 * seconds_ns) << "a file keeps the duration it was rendered with";
    EXPECT_EQ(graph.files[1].duration_ns, 2 * seconds_ns + seconds_ns / 2);
    EXPECT_EQ(graph.files[2].duration_ns, 3 * seconds_ns);
    IMediaSeeking* seeking = query<IMediaSeeking>(IID_IMediaSeeking);
    LONGLONG duration = 0;
    ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, 10 * media_second);
    seeking->Release();
    machine().reset();
    EXPECT_EQ(machine().media_duration(MediaKind::mp3), 10 * seconds_ns);
}

}  // namespace
}  // namespace winsim::testing

// WAV files made by sox in several formats, read from a file on the
// simulated machine's drives: wave_from_file finds their format and samples,
// and sound_buffer_load puts exactly those samples into a static buffer.
// sox also gives the expected values: the file's channels, rate and sample
// size (soxi) and its samples as raw bytes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sim/machine/machine.h"
#include "radio/click_sound.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

bool have_sox() { return std::system("command -v sox >/dev/null && command -v soxi >/dev/null") == 0; }

int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string output_of(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
        pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

Bytes file_bytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct SoxFormat {
    const char* name;
    const char* options;  // sox's output options
    // Whether DirectSound makes a static buffer of it: 8- or 16-bit PCM in
    // one or two channels; the others are refused as bad formats.
    bool buffered;
};

const SoxFormat sox_formats[] = {
    {"u8_mono_22050_odd_length", "-r 22050 -c 1 -b 8 -e unsigned-integer", true},
    {"u8_stereo_11025", "-r 11025 -c 2 -b 8 -e unsigned-integer", true},
    {"s16_stereo_44100", "-r 44100 -c 2 -b 16 -e signed-integer", true},
    {"s16_mono_8000_with_comment", "-r 8000 -c 1 -b 16 -e signed-integer --comment radio", true},
    {"s24_mono_48000_extensible", "-r 48000 -c 1 -b 24 -e signed-integer", false},
    {"f32_stereo_44100_with_fact", "-r 44100 -c 2 -b 32 -e floating-point", false},
    {"ulaw_mono_8000", "-r 8000 -c 1 -e u-law", false},
    {"s16_six_channels_extensible", "-r 32000 -c 6 -b 16 -e signed-integer", false},
};

struct Expected {
    std::uint16_t channels = 0, bits = 0;
    std::uint32_t rate = 0;
    Bytes samples;
};

// A fresh machine whose drive D: is a temporary folder, the current
// directory.
class SoundDrive : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "radio-sound-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = fs::canonical(pattern);
        machine().reset();
        std::string reason;
        ASSERT_TRUE(machine().map_drive('D', root_.string(), &reason)) << reason;
        ASSERT_TRUE(machine().set_current_directory("D:\\"));
    }
    void TearDown() override {
        sound_device_release();
        if (com_initialized) CoUninitialize();
        com_initialized = false;
        machine().reset();
        std::error_code ignored;
        if (!root_.empty()) fs::remove_all(root_, ignored);
    }

    static winsim::Machine& machine() { return winsim::Machine::instance(); }

    fs::path root_;
};

class SoundFile : public SoundDrive {
protected:
    void SetUp() override {
        if (!have_sox()) GTEST_SKIP() << "sox is not installed (Debian's sox package): the WAV files are made with it";
        SoundDrive::SetUp();
    }

    // Makes NAME.wav on drive D: with a short tone and what sox says it is.
    Expected make(const SoxFormat& format) {
        const fs::path wav = root_ / (std::string(format.name) + ".wav");
        const fs::path raw = root_ / (std::string(format.name) + ".raw");
        EXPECT_EQ(run("sox -n " + std::string(format.options) + " '" + wav.string() + "' synth 0.01 sine 440"), 0);
        EXPECT_EQ(run("sox '" + wav.string() + "' -t raw '" + raw.string() + "'"), 0);
        Expected expected;
        expected.channels = static_cast<std::uint16_t>(std::stoi(output_of("soxi -c '" + wav.string() + "'")));
        expected.rate = static_cast<std::uint32_t>(std::stoul(output_of("soxi -r '" + wav.string() + "'")));
        expected.bits = static_cast<std::uint16_t>(std::stoi(output_of("soxi -b '" + wav.string() + "'")));
        expected.samples = file_bytes(raw);
        EXPECT_FALSE(expected.samples.empty());
        return expected;
    }
};

std::uint16_t half_word(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }
std::uint32_t word(const std::uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

TEST_F(SoundFile, FindsTheFormatAndSamplesOfEachFormat) {
    for (const SoxFormat& sox : sox_formats) {
        SCOPED_TRACE(sox.name);
        const Expected expected = make(sox);
        const std::string path = std::string("D:\\") + sox.name + ".wav";
        const std::uint8_t* format = nullptr;
        const std::uint8_t* data = nullptr;
        std::uint32_t size = 0;
        const void* view = nullptr;
        ASSERT_TRUE(wave_from_file(path.c_str(), &format, &data, &size, &view));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(half_word(format + 2), expected.channels);
        EXPECT_EQ(word(format + 4), expected.rate);
        EXPECT_EQ(half_word(format + 14), expected.bits);
        ASSERT_EQ(size, expected.samples.size());
        EXPECT_EQ(std::memcmp(data, expected.samples.data(), size), 0);
        EXPECT_TRUE(UnmapViewOfFile(view));
    }
}

TEST_F(SoundFile, LoadsTheSamplesIntoAStaticBuffer) {
    ASSERT_EQ(sound_device_create(nullptr), 1);
    for (const SoxFormat& sox : sox_formats) {
        SCOPED_TRACE(sox.name);
        const Expected expected = make(sox);
        const std::string path = std::string("D:\\") + sox.name + ".wav";
        const std::size_t made = machine().sound_buffers().size();
        IDirectSoundBuffer* buffer = sound_buffer_load(path.c_str());
        const auto buffers = machine().sound_buffers();
        if (!sox.buffered) {
            EXPECT_EQ(buffer, nullptr);
            EXPECT_EQ(buffers.size(), made);
            continue;
        }
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffers.size(), made + 1);
        const winsim::SoundBufferRecord& record = buffers.back();
        EXPECT_EQ(record.flags, 0x000100E2u);
        EXPECT_EQ(record.format_tag, 1);
        EXPECT_EQ(record.channels, expected.channels);
        EXPECT_EQ(record.samples_per_second, expected.rate);
        EXPECT_EQ(record.bits_per_sample, expected.bits);
        EXPECT_EQ(record.data, expected.samples);
        sound_buffer_release(buffer);
        EXPECT_EQ(machine().sound_buffers().back().references, 0u);
    }
    // Every view was unmapped: the files can be deleted.
    for (const SoxFormat& sox : sox_formats)
        EXPECT_TRUE(DeleteFileA((std::string("D:\\") + sox.name + ".wav").c_str())) << sox.name;
}

// A name with no resource is taken as a path relative to the current
// directory; files that are no WAV sound, or are missing, give no buffer.
TEST_F(SoundFile, RelativePathsAndFilesThatAreNoSound) {
    ASSERT_EQ(sound_device_create(nullptr), 1);
    const Expected expected = make(sox_formats[2]);
    fs::create_directory(root_ / "Sound");
    fs::rename(root_ / (std::string(sox_formats[2].name) + ".wav"), root_ / "Sound" / "tone.wav");
    ASSERT_TRUE(machine().set_current_directory("D:\\Sound"));
    IDirectSoundBuffer* buffer = sound_buffer_load("tone.wav");
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(machine().sound_buffers().back().data, expected.samples);
    sound_buffer_release(buffer);

    std::ofstream(root_ / "Sound" / "text.wav") << "not a sound";
    std::ofstream(root_ / "Sound" / "empty.wav");
    const std::size_t made = machine().sound_buffers().size();
    for (const char* name : {"text.wav", "empty.wav", "missing.wav", "D:\\Nowhere\\tone.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(sound_buffer_load(name), nullptr);
    }
    EXPECT_EQ(machine().sound_buffers().size(), made);
}

void put_word(Bytes& bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_tag(Bytes& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }

// An 8-bit mono PCM sound at 22050 samples a second, written by hand: the
// RIFF size and the data chunk's size field as given, then the samples that
// are there.
Bytes hand_made_wave(std::uint32_t riff_size, std::uint32_t data_size_field, const Bytes& samples) {
    Bytes bytes;
    put_tag(bytes, "RIFF");
    put_word(bytes, riff_size);
    put_tag(bytes, "WAVE");
    put_tag(bytes, "fmt ");
    put_word(bytes, 16);
    bytes.insert(bytes.end(), {1, 0, 1, 0});
    put_word(bytes, 22050);
    put_word(bytes, 22050);
    bytes.insert(bytes.end(), {1, 0, 8, 0});
    put_tag(bytes, "data");
    put_word(bytes, data_size_field);
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    return bytes;
}

// The RIFF size may run past the file's bytes (a file cut short after its
// samples, or one whose writer never set the size): the sound plays when its
// chunks lie whole inside the file, and is refused when one runs past it.
TEST_F(SoundDrive, ARiffSizePastTheFileWithWholeChunksPlays) {
    ASSERT_EQ(sound_device_create(nullptr), 1);
    const Bytes samples = {0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0};
    const std::uint32_t riff_size = 4 + 24 + 8 + 7;
    struct Case {
        const char* name;
        std::uint32_t riff_size, data_size_field;
        bool plays;
    } cases[] = {
        {"the RIFF size of the file", riff_size, 7, true},
        {"a RIFF size past the file", riff_size + 1000, 7, true},
        {"the largest RIFF size", 0xFFFFFFFF, 7, true},
        {"a RIFF size past the file and a data chunk past it", 0xFFFFFFFF, 8, false},
        {"the RIFF size of the file and a data chunk past it", riff_size, 8, false},
        {"a data chunk whose size wraps an offset around", 0xFFFFFFFF, 0xFFFFFFF0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = root_ / "hand_made.wav";
        const Bytes bytes = hand_made_wave(c.riff_size, c.data_size_field, samples);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        const std::size_t made = machine().sound_buffers().size();
        IDirectSoundBuffer* buffer = sound_buffer_load("D:\\hand_made.wav");
        if (!c.plays) {
            EXPECT_EQ(buffer, nullptr);
            EXPECT_EQ(machine().sound_buffers().size(), made);
        } else {
            ASSERT_NE(buffer, nullptr);
            const auto buffers = machine().sound_buffers();
            ASSERT_EQ(buffers.size(), made + 1);
            const winsim::SoundBufferRecord& record = buffers.back();
            EXPECT_EQ(record.channels, 1);
            EXPECT_EQ(record.samples_per_second, 22050u);
            EXPECT_EQ(record.bits_per_sample, 8);
            EXPECT_EQ(record.data, samples);
            sound_buffer_play(buffer, 0);
            EXPECT_EQ(machine().sound_buffers().back().plays, 1u);
            sound_buffer_release(buffer);
        }
        // The view is unmapped either way: the file can be deleted.
        EXPECT_TRUE(DeleteFileA("D:\\hand_made.wav"));
    }
}

}  // namespace

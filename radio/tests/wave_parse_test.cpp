// The chunk walk of wave_parse over sounds built chunk by chunk, over the
// module's own click sound, and over every cut of a sound. Each walk runs on
// bytes that end right before an unreadable page, so a read past the length
// given would stop the test with a fault.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "radio/wave_parse.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put_word(Bytes& bytes, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(word >> shift));
}

void put_tag(Bytes& bytes, const char* tag) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A chunk: its tag, its size field (the payload's length unless told), the
// payload, and the pad byte after an odd payload.
struct Chunk {
    const char* tag;
    Bytes payload;
    std::optional<std::uint32_t> size_field = std::nullopt;
    bool pad = true;
};

// A PCM format record of `length` bytes (at least the 14 of WAVEFORMAT).
Bytes format_record(std::uint32_t length = 16, std::uint16_t channels = 1) {
    Bytes record = {1, 0, static_cast<std::uint8_t>(channels), 0};
    put_word(record, 22050);
    put_word(record, 22050u * channels);
    record.push_back(static_cast<std::uint8_t>(channels));
    record.push_back(0);
    record.push_back(8);
    record.push_back(0);
    record.resize(length, 0);
    return record;
}

Bytes samples(std::size_t count, std::uint8_t first = 0x80) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

// "RIFF", the RIFF size (what follows it unless told), "WAVE", the chunks,
// then bytes after the RIFF end.
Bytes wave(const std::vector<Chunk>& chunks, std::optional<std::uint32_t> riff_size = std::nullopt,
           const Bytes& trailing = {}) {
    Bytes body;
    put_tag(body, "WAVE");
    for (const Chunk& chunk : chunks) {
        put_tag(body, chunk.tag);
        put_word(body, chunk.size_field.value_or(static_cast<std::uint32_t>(chunk.payload.size())));
        body.insert(body.end(), chunk.payload.begin(), chunk.payload.end());
        if (chunk.pad && chunk.payload.size() % 2 == 1) body.push_back(0);
    }
    Bytes bytes;
    put_tag(bytes, "RIFF");
    put_word(bytes, riff_size.value_or(static_cast<std::uint32_t>(body.size())));
    bytes.insert(bytes.end(), body.begin(), body.end());
    bytes.insert(bytes.end(), trailing.begin(), trailing.end());
    return bytes;
}

// Bytes placed so that the first byte after them is on a page that cannot
// be read.
class GuardedBytes {
public:
    explicit GuardedBytes(const Bytes& bytes) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        readable_ = (bytes.size() + page - 1) / page * page + page;
        mapping_ = mmap(nullptr, readable_ + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(mapping_, MAP_FAILED);
        mprotect(static_cast<char*>(mapping_) + readable_, page, PROT_NONE);
        start_ = static_cast<std::uint8_t*>(mapping_) + readable_ - bytes.size();
        if (!bytes.empty()) std::memcpy(start_, bytes.data(), bytes.size());
        size_ = readable_ + page;
    }
    ~GuardedBytes() { munmap(mapping_, size_); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    const std::uint8_t* start() const { return start_; }

private:
    void* mapping_ = nullptr;
    std::size_t readable_ = 0, size_ = 0;
    std::uint8_t* start_ = nullptr;
};

// Where the outputs point, as offsets into the bytes (-1 for null).
struct Walk {
    bool found = false;
    long format = -1, data = -1;
    std::uint32_t size = 0;
};

// The walk with the outputs asked for; the outputs start out holding
// rubbish, which the walk must clear.
Walk walk(const Bytes& bytes, bool want_format = true, bool want_data = true, bool want_size = true,
          std::optional<std::uint32_t> length = std::nullopt) {
    const std::uint32_t given = length.value_or(static_cast<std::uint32_t>(bytes.size()));
    const GuardedBytes guarded(Bytes(bytes.begin(), bytes.begin() + given));
    static const std::uint8_t rubbish = 0;
    const std::uint8_t* format = &rubbish;
    const std::uint8_t* data = &rubbish;
    std::uint32_t size = 0xDEADBEEF;
    Walk result;
    result.found = wave_parse(guarded.start(), given, want_format ? &format : nullptr, want_data ? &data : nullptr,
                              want_size ? &size : nullptr);
    const auto offset = [&](const std::uint8_t* pointer) { return pointer ? pointer - guarded.start() : -1L; };
    if (want_format) result.format = offset(format);
    if (want_data) result.data = offset(data);
    if (want_size) result.size = size;
    return result;
}

struct WalkCase {
    const char* name;
    Bytes bytes;
    bool found;
    long format, data;  // offsets, -1 for null
    std::uint32_t size;
    bool want_format = true, want_data = true, want_size = true;
};

// Offsets in a sound: the first chunk's data is at 20; each chunk adds 8,
// its payload and its pad byte.
const std::vector<WalkCase>& walk_cases() {
    static const std::vector<WalkCase> cases = {
        {"format then data", wave({{"fmt ", format_record()}, {"data", samples(10)}}), true, 20, 44, 10},
        {"data before format", wave({{"data", samples(10)}, {"fmt ", format_record()}}), true, 38, 20, 10},
        {"other chunks skipped, odd ones with their pad byte",
         wave({{"LIST", samples(3)}, {"fmt ", format_record()}, {"fact", samples(4)}, {"data", samples(7)}}), true,
         32, 68, 7},
        {"a 14-byte format is enough", wave({{"fmt ", format_record(14)}, {"data", samples(4)}}), true, 20, 42, 4},
        {"a 13-byte format fails though a later one would do",
         wave({{"fmt ", format_record(13)}, {"fmt ", format_record()}, {"data", samples(4)}}), false, -1, -1, 0},
        {"a 13-byte format after the data still fails",
         wave({{"data", samples(4)}, {"fmt ", format_record(13)}}), false, -1, 20, 4},
        {"a 13-byte format is skipped when no format is sought",
         wave({{"fmt ", format_record(13)}, {"data", samples(4)}}), true, -1, 42, 4, false},
        {"the first format and data count, later ones are skipped",
         wave({{"fmt ", format_record()}, {"data", samples(6)}, {"fmt ", format_record(13)}, {"data", samples(2)}}),
         true, 20, 44, 6},
        {"an empty data chunk before the format is replaced by a later one",
         wave({{"data", {}}, {"fmt ", format_record()}, {"data", samples(5)}}), true, 28, 52, 5},
        {"an empty data chunk after the format is taken",
         wave({{"fmt ", format_record()}, {"data", {}}, {"data", samples(5)}}), true, 20, 44, 0},
        {"no data chunk: the walk reaches the end, the format is kept", wave({{"fmt ", format_record()}}), false, 20,
         -1, 0},
        {"only the format asked for", wave({{"fmt ", format_record()}}), true, 20, -1, 0, true, false, false},
        {"only the size asked for", wave({{"fmt ", format_record()}, {"data", samples(9)}}), true, -1, -1, 9, false,
         false, true},
        {"no chunks at all", wave({}), false, -1, -1, 0},
        {"not RIFF", [] { Bytes b = wave({{"fmt ", format_record()}, {"data", samples(2)}}); b[0] = 'X'; return b; }(),
         false, -1, -1, 0},
        {"not WAVE", [] { Bytes b = wave({{"fmt ", format_record()}, {"data", samples(2)}}); b[8] = 'X'; return b; }(),
         false, -1, -1, 0},
        {"shorter than a RIFF header", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'}, false, -1, -1, 0},
        {"nothing", Bytes{}, false, -1, -1, 0},
        // The RIFF size bounds the walk.
        {"chunks past the RIFF size are never read",
         wave({{"fmt ", format_record()}}, 4 + 8 + 16, wave({{"data", samples(8)}})), false, 20, -1, 0},
        {"a data chunk past the RIFF size does not complete the walk",
         wave({{"data", {}}, {"fmt ", format_record()}}, std::nullopt, [] {
             Bytes after;
             put_tag(after, "data");
             put_word(after, 2);
             after.push_back(1);
             after.push_back(2);
             return after;
         }()),
         false, 28, 20, 0},
        // A RIFF size past the bytes: the walk ends with the bytes, and takes
        // the chunks that lie whole inside them.
        {"a RIFF size past the end of the bytes", wave({{"fmt ", format_record()}, {"data", samples(4)}}, 1000), true,
         20, 44, 4},
        {"the largest RIFF size", wave({{"fmt ", format_record()}, {"data", samples(4)}}, 0xFFFFFFFF), true, 20, 44,
         4},
        {"a RIFF size past the bytes, the data before the format",
         wave({{"LIST", samples(3)}, {"data", samples(6)}, {"fmt ", format_record()}}, 0xFFFFFFFF), true, 46, 32, 6},
        {"a RIFF size past the bytes, an odd final data chunk without its pad byte",
         wave({{"fmt ", format_record()}, {"data", samples(3), std::nullopt, false}}, 1000), true, 20, 44, 3},
        {"a RIFF size past the bytes, a data chunk past them",
         wave({{"fmt ", format_record()}, {"data", samples(4), 5u}}, 1000), false, 20, -1, 0},
        {"a RIFF size past the bytes, a format chunk past them",
         wave({{"data", samples(4)}, {"fmt ", format_record(), 17u}}, 1000), false, -1, 20, 4},
        {"a RIFF size past the bytes, a skipped chunk past them before the data",
         wave({{"fmt ", format_record()}, {"LIST", samples(4), 0xFFFFFFF0u}, {"data", samples(4)}}, 1000), false, 20,
         -1, 0},
        {"a RIFF size past the bytes, a chunk header cut by their end",
         wave({{"fmt ", format_record()}}, 1000, Bytes{'d', 'a', 't', 'a', 4, 0}), false, 20, -1, 0},
        {"a RIFF size past the bytes, which end after the format", wave({{"fmt ", format_record()}}, 1000), false, 20,
         -1, 0},
        // Sizes that lie.
        {"a data size past the RIFF end",
         wave({{"fmt ", format_record()}, {"data", samples(4), 5u}}), false, 20, -1, 0},
        {"a data size that wraps an offset around",
         wave({{"fmt ", format_record()}, {"data", samples(4), 0xFFFFFFF8u}}), false, 20, -1, 0},
        {"a format size past the RIFF end", wave({{"data", samples(4)}, {"fmt ", format_record(), 17u}}), false, -1,
         20, 4},
        {"a chunk header cut by the RIFF end",
         wave({{"fmt ", format_record()}}, 4 + 8 + 16 + 4, Bytes{'d', 'a', 't', 'a', 4, 0, 0, 0}), false, 20, -1, 0},
        {"a final odd chunk without its pad byte",
         wave({{"fmt ", format_record()}, {"data", samples(3), std::nullopt, false}}), true, 20, 44, 3},
        {"an odd skipped chunk without its pad byte at the end",
         wave({{"fmt ", format_record()}, {"junk", samples(3), std::nullopt, false}}), false, 20, -1, 0},
    };
    return cases;
}

TEST(WaveParse, WalksTheChunks) {
    for (const WalkCase& c : walk_cases()) {
        SCOPED_TRACE(c.name);
        const Walk result = walk(c.bytes, c.want_format, c.want_data, c.want_size);
        EXPECT_EQ(result.found, c.found);
        EXPECT_EQ(result.format, c.format);
        EXPECT_EQ(result.data, c.data);
        EXPECT_EQ(result.size, c.size);
    }
}

// Every cut of a sound that takes bytes of its chunks fails, and reads
// nothing past the cut (the guard page follows it); the RIFF size then runs
// past the bytes, so the cut of the final pad byte alone leaves the chunks
// whole and finds them as the whole sound does.
TEST(WaveParse, EveryTruncationOfTheChunksFails) {
    const Bytes sound = wave({{"LIST", samples(5)}, {"fmt ", format_record()}, {"data", samples(33)}});
    const Walk whole = walk(sound);
    ASSERT_TRUE(whole.found);
    for (std::uint32_t length = 0; length < sound.size(); ++length) {
        SCOPED_TRACE(length);
        const Walk cut = walk(sound, true, true, true, length);
        EXPECT_EQ(cut.found, length == sound.size() - 1);
        if (cut.found) {
            EXPECT_EQ(cut.format, whole.format);
            EXPECT_EQ(cut.data, whole.data);
            EXPECT_EQ(cut.size, whole.size);
        }
    }
}

// The length of the format chunk found, whatever its place: what a reader
// of the format may take from the chunk.
TEST(WaveParse, GivesTheFormatChunksLength) {
    for (const std::uint32_t length : {14u, 15u, 16u, 18u, 40u}) {
        SCOPED_TRACE(length);
        for (const Bytes& sound : {wave({{"fmt ", format_record(length)}, {"data", samples(4)}}),
                                   wave({{"data", samples(4)}, {"fmt ", format_record(length)}})}) {
            const GuardedBytes guarded(sound);
            const std::uint8_t* format = nullptr;
            ASSERT_TRUE(wave_parse(guarded.start(), static_cast<std::uint32_t>(sound.size()), &format, nullptr,
                                   nullptr));
            EXPECT_EQ(wave_format_length(format), length);
        }
    }
}

Bytes file_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::uint32_t word_at(const std::uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The module's click sound, as the Linux build lays out its resources: the
// walk takes its 127-byte data chunk, whose pad byte is the last of its 184
// bytes, and it needs every one of them.
TEST(WaveParse, ReadsTheClickSoundToItsEnd) {
    const Bytes click = file_bytes(std::string(GAUGE_MODULE_DIR) + "/radio.res/10/CLICK_RCD");
    ASSERT_EQ(click.size(), 184u) << "the click sound resource of the radio";
    const GuardedBytes guarded(click);
    const std::uint8_t* format = nullptr;
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    ASSERT_TRUE(wave_parse(guarded.start(), 184, &format, &data, &size));
    EXPECT_EQ(word_at(guarded.start() + 4), 176u);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format[0] | format[1] << 8, 1);              // PCM
    EXPECT_EQ(format[2] | format[3] << 8, 1);              // mono
    EXPECT_EQ(word_at(format + 4), 22050u);                // samples a second
    EXPECT_EQ(format[14] | format[15] << 8, 8);            // bits a sample
    EXPECT_EQ(word_at(format - 4), 16u);                   // the format chunk's size
    EXPECT_EQ(wave_format_length(format), 16u);
    EXPECT_EQ(size, 127u);
    EXPECT_EQ(data + size + 1, guarded.start() + 184);     // then only the pad byte
    // Without the pad byte the walk ends with the bytes, after the whole
    // data chunk; without the last sample too the data chunk runs past them.
    EXPECT_TRUE(walk(click, true, true, true, 183).found);
    EXPECT_FALSE(walk(click, true, true, true, 182).found);
}

}  // namespace

// The radio's click: the 184-byte RIFF/WAVE file the generator writes for
// the CLICK_RCD resource, field by field, and its samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "click_sound.h"
#include "test_files.h"

namespace {

// Loads the generated click.wav into memory before each test and decodes it with small accessors
// for tags and little-endian numbers. One test checks fixed offsets, one follows the chunk sizes
// as a player would, and one compares the stored samples with what click_samples() and click_wav()
// return in this process. Together they tie the file on disk, the header's arithmetic and the
// generator's code to one another.
class ClickFile : public ::testing::Test {
protected:
    void SetUp() override {
        bytes = artgen_test::read_bytes(artgen_test::generated_artwork() / "radio" / "click.wav");
    }
    // Reads four bytes without a range check, unlike u16, which goes through at(). Callers must
    // first assert that the file is long enough.
    std::string tag(std::size_t at) const {
        return {reinterpret_cast<const char*>(bytes.data()) + at, 4};
    }
    // The low byte comes first: 0x22 followed by 0x56 gives 0x5622, which is 22050. Returning an
    // unsigned 32-bit value lets u32 shift the upper half by 16 without running into a sign bit.
    std::uint32_t u16(std::size_t at) const { return bytes.at(at) | (bytes.at(at + 1) << 8); }
    std::uint32_t u32(std::size_t at) const { return u16(at) | (u16(at + 2) << 16); }
    std::vector<std::uint8_t> bytes;
};

}  // namespace

TEST_F(ClickFile, HeaderAndChunksFieldByField) {
    // An ASSERT, because the tag reads and the access to byte 183 below rely on this length.
    ASSERT_EQ(bytes.size(), 184u);
    struct Field {
        std::size_t offset;
        int size;            // 2 or 4 bytes, or 0 for a four-character tag
        std::uint32_t value;
        const char* tag;
        const char* what;
    };
    // The numbers depend on each other: 176 is 184 less the first 8 bytes, and the byte rate
    // equals the sample rate because one sample is one byte. A change in the sample count alters
    // both 127s and the RIFF size.
    const Field fields[] = {
        {0, 0, 0, "RIFF", "RIFF tag"},
        {4, 4, 176, nullptr, "RIFF size: the bytes after this field"},
        {8, 0, 0, "WAVE", "form type"},
        {12, 0, 0, "fmt ", "format chunk"},
        {16, 4, 16, nullptr, "format chunk size"},
        {20, 2, 1, nullptr, "format tag PCM"},
        {22, 2, 1, nullptr, "channels"},
        {24, 4, 22050, nullptr, "samples per second"},
        {28, 4, 22050, nullptr, "bytes per second"},
        {32, 2, 1, nullptr, "block align"},
        {34, 2, 8, nullptr, "bits per sample"},
        {36, 0, 0, "fact", "fact chunk"},
        {40, 4, 4, nullptr, "fact chunk size"},
        {44, 4, 127, nullptr, "sample count"},
        {48, 0, 0, "data", "data chunk"},
        {52, 4, 127, nullptr, "data chunk size"},
    };
    for (const Field& f : fields) {
        if (f.size == 0) {
            EXPECT_EQ(tag(f.offset), f.tag) << f.what;
        } else if (f.size == 2) {
            EXPECT_EQ(u16(f.offset), f.value) << f.what;
        } else {
            EXPECT_EQ(u32(f.offset), f.value) << f.what;
        }
    }
    // The data starts at 56 and its 127 bytes end at 182, so one more byte is needed to reach an
    // even length. The data chunk size does not count it.
    EXPECT_EQ(bytes[183], 0u) << "pad byte after the odd-sized data";
}

TEST_F(ClickFile, ChunkWalkEndsExactlyAtTheEndOfTheFile) {
    ASSERT_GE(bytes.size(), 12u);
    // The RIFF size leaves out its own tag and size field, hence the 8: 8 + 176 = 184.
    const std::size_t end = 8 + u32(4);
    std::vector<std::string> chunks;
    std::size_t at = 12;
    while (at < end) {
        ASSERT_LE(at + 8, bytes.size());
        const std::uint32_t size = u32(at + 4);
        chunks.push_back(tag(at));
        // Skips the 8-byte chunk header, the content and the pad byte of an odd size. The walk
        // goes 12, 36, 48 and then 48 + 8 + 127 + 1 = 184, which is the end.
        at += 8 + size + size % 2;
    }
    EXPECT_EQ(at, end);
    EXPECT_EQ(end, bytes.size());
    EXPECT_EQ(chunks, (std::vector<std::string>{"fmt ", "fact", "data"}));
}

TEST_F(ClickFile, SamplesAreAShortBurstBetweenSilences) {
    const std::vector<std::uint8_t> samples = artgen::click_samples();
    ASSERT_EQ(samples.size(), 127u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 56, bytes.begin() + 183), samples)
        << "the data chunk holds the samples";
    EXPECT_EQ(artgen::click_wav(), bytes) << "the file is the generator's click";

    // Samples are unsigned 8-bit, so silence lies at 128, not at 0.
    EXPECT_EQ(samples.front(), 128u) << "starts at silence";
    int loudest = 0;
    // Early sums the first 32 samples and late the other 95. Late covers almost three times as
    // many, so the factor of five below demands a steep decay.
    long early = 0, late = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const int level = std::abs(samples[i] - 128);
        loudest = std::max(loudest, level);
        (i < 32 ? early : late) += level;
        // Covers samples 111 to 126, which may stray from silence by one step at most.
        if (i >= samples.size() - 16) {
            EXPECT_LE(level, 1) << "sample " << i << " should have died away";
        }
    }
    EXPECT_GE(loudest, 60) << "loud enough to hear";
    EXPECT_GT(early, 5 * late) << "the sound dies away";
}

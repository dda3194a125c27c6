// The resource pack's format: what the writer writes is read back in place,
// and a pack that is cut short or whose index points anywhere it should not
// is refused with the reason, each read staying inside the pack's bytes
// (every case is parsed from a buffer of exactly the pack's size).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/kernel32/resource_pack.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Resources = std::vector<std::pair<std::string, Bytes>>;

Bytes bitmap_file(std::size_t size) {
    Bytes file(size, 0x5A);
    file[0] = 'B';
    file[1] = 'M';
    return file;
}

const Resources two_resources = {{"10/CLICK_RCD", Bytes{1, 2, 3, 4, 5}}, {"2/100", bitmap_file(60)}};

void put_word(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t word(const Bytes& bytes, std::size_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// Index entry `entry`'s word `field`: 0 key offset, 1 key size, 2 data offset, 3 data size.
std::size_t field_at(int entry, int field) { return 12 + 16 * entry + 4 * field; }

TEST(ResourcePack, ReadsBackWhatItsWriterWrote) {
    const Bytes bytes = winsim::resource_pack_bytes(two_resources);
    winsim::ResourcePack pack;
    std::string reason;
    ASSERT_TRUE(winsim::ResourcePack::parse(bytes, &pack, &reason)) << reason;
    EXPECT_EQ(pack.size(), 2u);
    for (const auto& [key, data] : two_resources) {
        const winsim::PackedResource* found = pack.find(key);
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(Bytes(pack.bytes(*found), pack.bytes(*found) + found->size), data) << key;
    }
    // A bitmap starts 2 bytes past an 8-byte boundary, so that without its
    // 14-byte file header it starts on one; other data starts on one.
    EXPECT_EQ((pack.find("2/100")->offset + 14) % 8, 0u);
    EXPECT_EQ(pack.find("10/CLICK_RCD")->offset % 8, 0u);
    EXPECT_EQ(pack.find("10/OTHER"), nullptr);
    EXPECT_EQ(pack.find("10/click_rcd"), nullptr) << "keys are taken as they are written";

    winsim::ResourcePack empty;
    ASSERT_TRUE(winsim::ResourcePack::parse(winsim::resource_pack_bytes({}), &empty, &reason)) << reason;
    EXPECT_EQ(empty.size(), 0u);
}

TEST(ResourcePack, RefusesBrokenPacks) {
    const Bytes good = winsim::resource_pack_bytes(two_resources);
    const std::uint32_t end = static_cast<std::uint32_t>(good.size());
    const std::uint32_t first_data = word(good, field_at(0, 2));
    const std::uint32_t second_key = word(good, field_at(1, 0));
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;  // a part of the reason given
    };
    const auto changed = [&](std::size_t at, std::uint32_t value) {
        Bytes bytes = good;
        put_word(bytes, at, value);
        return bytes;
    };
    const auto cut = [&](std::size_t size) { return Bytes(good.begin(), good.begin() + size); };
    Resources twice = two_resources;
    twice.push_back(two_resources[0]);
    const auto keyed = [](const char* key) { return winsim::resource_pack_bytes({{key, Bytes{7}}}); };
    const Case cases[] = {
        {"an empty file", {}, "shorter than its 12-byte header"},
        {"a header cut short", cut(11), "shorter than its 12-byte header"},
        {"another signature", changed(0, 0x50525358), "no WSRP signature"},
        {"another version", changed(4, 2), "version 2, not 1"},
        {"an index of more entries than the file holds", changed(8, (end - 12) / 16 + 1), "resources runs past the end"},
        {"an index over its own first key", changed(8, 3), "resource 0: its key (12 bytes at 44) lies outside"},
        {"an index of 2^32-1 entries", changed(8, 0xFFFFFFFF), "runs past the end"},
        {"the index cut short", cut(12 + 16 + 8), "index of 2 resources runs past the end"},
        {"the last resource cut short", cut(good.size() - 1), "resource 1: its data"},
        {"data past the end", changed(field_at(0, 2), end), "resource 0: its data (5 bytes at"},
        {"data of 2^32-1 bytes", changed(field_at(1, 3), 0xFFFFFFFF), "resource 1: its data (4294967295 bytes"},
        {"data at 2^32-1", changed(field_at(0, 2), 0xFFFFFFFF), "lies outside the pack"},
        {"data inside the index", changed(field_at(0, 2), 12), "resource 0: its data"},
        {"a key past the end", changed(field_at(1, 0), end - 2), "resource 1: its key"},
        {"a key of 2^32-1 bytes", changed(field_at(0, 1), 0xFFFFFFFF), "resource 0: its key"},
        {"two resources on the same data", changed(field_at(1, 2), first_data), "overlaps"},
        {"data over a key", changed(field_at(0, 2), second_key), "overlaps"},
        {"a key twice", winsim::resource_pack_bytes(twice), "the key 10/CLICK_RCD is there twice"},
        {"a key without a type", keyed("/100"), "not of the form TYPE/NAME"},
        {"a key without a name", keyed("2/"), "not of the form TYPE/NAME"},
        {"a key without a slash", keyed("2100"), "not of the form TYPE/NAME"},
        {"a key of three parts", keyed("2/1/0"), "not of the form TYPE/NAME"},
        {"an empty key", keyed(""), "not of the form TYPE/NAME"},
    };
    for (const Case& c : cases) {
        winsim::ResourcePack pack;
        std::string reason;
        EXPECT_FALSE(winsim::ResourcePack::parse(c.bytes, &pack, &reason)) << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
        EXPECT_EQ(pack.size(), 0u) << c.what << ": a refused pack leaves nothing behind";
    }
}

}  // namespace

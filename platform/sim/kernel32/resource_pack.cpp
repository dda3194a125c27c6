// The resource pack's format: read and checked, and written.
#include "platform/sim/kernel32/resource_pack.h"

#include <algorithm>
#include <cstring>

namespace winsim {
namespace {

constexpr char signature[4] = {'W', 'S', 'R', 'P'};
constexpr std::uint32_t version = 1;
constexpr std::uint64_t header_size = 12;
constexpr std::uint64_t entry_size = 16;

std::uint32_t word_at(const std::vector<std::uint8_t>& bytes, std::uint64_t offset) {
    return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

void word_put(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// "TYPE/NAME": one '/', something on both sides, no NUL.
bool key_shaped(const std::string& key) {
    const std::size_t slash = key.find('/');
    return slash != std::string::npos && slash != 0 && slash + 1 != key.size() &&
           key.find('/', slash + 1) == std::string::npos && key.find('\0') == std::string::npos;
}

bool is_bitmap_file(const std::string& key, const std::vector<std::uint8_t>& data) {
    return key.rfind("2/", 0) == 0 && data.size() >= 14 && data[0] == 'B' && data[1] == 'M';
}

// A part of the file an entry names: its key or its data.
struct Extent {
    std::uint64_t start;
    std::uint64_t end;
    std::size_t entry;
    const char* what;
};

}  // namespace

bool ResourcePack::parse(std::vector<std::uint8_t> bytes, ResourcePack* out, std::string* reason) {
    const std::uint64_t file_size = bytes.size();
    if (file_size < header_size) {
        *reason = "a pack of " + std::to_string(file_size) + " bytes is shorter than its 12-byte header";
        return false;
    }
    if (std::memcmp(bytes.data(), signature, sizeof signature) != 0) {
        *reason = "not a resource pack: no WSRP signature";
        return false;
    }
    if (const std::uint32_t found = word_at(bytes, 4); found != version) {
        *reason = "resource pack version " + std::to_string(found) + ", not " + std::to_string(version);
        return false;
    }
    const std::uint64_t count = word_at(bytes, 8);
    const std::uint64_t index_end = header_size + count * entry_size;
    if (index_end > file_size) {
        *reason = "the index of " + std::to_string(count) + " resources runs past the end of the " +
                  std::to_string(file_size) + "-byte pack";
        return false;
    }

    std::map<std::string, PackedResource> index;
    std::vector<Extent> extents;
    extents.reserve(static_cast<std::size_t>(count) * 2);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t entry = header_size + i * entry_size;
        const std::uint64_t key_offset = word_at(bytes, entry), key_size = word_at(bytes, entry + 4);
        const std::uint64_t data_offset = word_at(bytes, entry + 8), data_size = word_at(bytes, entry + 12);
        const std::string number = "resource " + std::to_string(i);
        // Sums of two 32-bit words do not overflow 64 bits.
        if (key_offset < index_end || key_offset + key_size > file_size) {
            *reason = number + ": its key (" + std::to_string(key_size) + " bytes at " + std::to_string(key_offset) +
                      ") lies outside the pack's " + std::to_string(index_end) + " to " + std::to_string(file_size);
            return false;
        }
        if (data_offset < index_end || data_offset + data_size > file_size) {
            *reason = number + ": its data (" + std::to_string(data_size) + " bytes at " +
                      std::to_string(data_offset) + ") lies outside the pack's " + std::to_string(index_end) +
                      " to " + std::to_string(file_size);
            return false;
        }
        std::string key(reinterpret_cast<const char*>(bytes.data() + key_offset), static_cast<std::size_t>(key_size));
        if (!key_shaped(key)) {
            *reason = number + ": its key is not of the form TYPE/NAME";
            return false;
        }
        const PackedResource placed{static_cast<std::uint32_t>(data_offset), static_cast<std::uint32_t>(data_size)};
        if (!index.emplace(key, placed).second) {
            *reason = number + ": the key " + key + " is there twice";
            return false;
        }
        const auto entry_number = static_cast<std::size_t>(i);
        extents.push_back({key_offset, key_offset + key_size, entry_number, "key"});
        if (data_size != 0) extents.push_back({data_offset, data_offset + data_size, entry_number, "data"});
    }
    std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.start < b.start; });
    for (std::size_t i = 1; i < extents.size(); ++i) {
        if (extents[i].start < extents[i - 1].end) {
            *reason = "resource " + std::to_string(extents[i - 1].entry) + "'s " + extents[i - 1].what +
                      " overlaps resource " + std::to_string(extents[i].entry) + "'s " + extents[i].what;
            return false;
        }
    }
    out->bytes_ = std::move(bytes);
    out->index_ = std::move(index);
    return true;
}

const PackedResource* ResourcePack::find(const std::string& key) const {
    auto found = index_.find(key);
    return found != index_.end() ? &found->second : nullptr;
}

std::vector<std::uint8_t> resource_pack_bytes(
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& resources) {
    std::vector<std::uint8_t> pack(header_size + resources.size() * entry_size);
    std::memcpy(pack.data(), signature, sizeof signature);
    word_put(pack, 4, version);
    word_put(pack, 8, static_cast<std::uint32_t>(resources.size()));
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const auto& [key, data] = resources[i];
        const std::size_t entry = header_size + i * entry_size;
        word_put(pack, entry, static_cast<std::uint32_t>(pack.size()));
        word_put(pack, entry + 4, static_cast<std::uint32_t>(key.size()));
        pack.insert(pack.end(), key.begin(), key.end());
        const std::size_t boundary = is_bitmap_file(key, data) ? 2 : 0;
        while (pack.size() % 8 != boundary) pack.push_back(0);
        word_put(pack, entry + 8, static_cast<std::uint32_t>(pack.size()));
        word_put(pack, entry + 12, static_cast<std::uint32_t>(data.size()));
        pack.insert(pack.end(), data.begin(), data.end());
    }
    return pack;
}

}  // namespace winsim

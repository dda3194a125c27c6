#include "radio/wave_parse.h"

#include <algorithm>
#include <cstring>

namespace {

// The shortest "fmt " chunk that holds a WAVEFORMAT record (the format tag
// to the block alignment).
constexpr std::uint32_t shortest_format = 14;

std::uint32_t little_endian_word(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

bool is_tag(const std::uint8_t* bytes, const char (&tag)[5]) { return std::memcmp(bytes, tag, 4) == 0; }

}  // namespace

bool wave_parse(const std::uint8_t* start, std::uint32_t length, const std::uint8_t** format,
                const std::uint8_t** data, std::uint32_t* size) {
    if (format != nullptr) *format = nullptr;
    if (data != nullptr) *data = nullptr;
    if (size != nullptr) *size = 0;

    if (start == nullptr || length < 12) return false;
    if (!is_tag(start, "RIFF") || !is_tag(start + 8, "WAVE")) return false;

    // Offsets are 64-bit so that no size, however large, wraps around. A
    // RIFF size past the bytes (a file cut short, or one whose writer never
    // set it) does not refuse the sound: the walk ends at the bytes' end
    // instead, and a chunk that runs past it still fails.
    const std::uint64_t riff_end = 8 + static_cast<std::uint64_t>(little_endian_word(start + 4));
    const std::uint64_t end = std::min<std::uint64_t>(riff_end, length);

    // An output is found once it holds an address, or for the size a value
    // other than 0; one not asked for is never sought.
    const auto format_needed = [&] { return format != nullptr && *format == nullptr; };
    const auto data_needed = [&] { return data != nullptr && *data == nullptr; };
    const auto size_needed = [&] { return size != nullptr && *size == 0; };

    std::uint64_t offset = 12;
    while (offset < end) {
        if (offset + 8 > end) return false;
        const std::uint8_t* chunk = start + offset;
        const std::uint32_t chunk_size = little_endian_word(chunk + 4);
        const std::uint64_t chunk_data = offset + 8;
        if (chunk_data + chunk_size > end) return false;

        if (is_tag(chunk, "fmt ") && format_needed()) {
            if (chunk_size < shortest_format) return false;
            *format = start + chunk_data;
            if (!data_needed() && !size_needed()) return true;
        } else if (is_tag(chunk, "data") && (data_needed() || size_needed())) {
            if (data != nullptr) *data = start + chunk_data;
            if (size != nullptr) *size = chunk_size;
            if (!format_needed()) return true;
        }
        // The next chunk starts on an even offset: odd sizes have a pad byte.
        offset = chunk_data + chunk_size + (chunk_size & 1u);
    }
    return false;
}

std::uint32_t wave_format_length(const std::uint8_t* format) { return little_endian_word(format - 4); }

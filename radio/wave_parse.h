// The walk through the chunks of a WAV sound (RIFF/WAVE) held in memory.
#pragma once

#include <cstdint>

// Looks for the "fmt " and "data" chunks of the `length` bytes at `start`.
// Each output may be null (not asked for); those given are first cleared
// (null, size 0) and then point into the bytes themselves: the format at the
// "fmt " chunk's data (a WAVEFORMATEX record of at least 14 bytes), the
// samples at the "data" chunk's data and the size at its length.
//
// The chunks may come in either order, and chunks of other kinds are
// skipped. The walk ends at 8 + the RIFF size, or at the end of the `length`
// bytes when that comes first. It fails when the bytes are not RIFF/WAVE,
// when a "fmt " chunk shorter than 14 bytes is met while the format is
// sought, when the walk reaches its end before everything asked for is
// found (what was found keeps its value), and when a chunk's size field or
// a chunk's data would run past that end: nothing outside the bytes is ever
// read.
bool wave_parse(const std::uint8_t* start, std::uint32_t length, const std::uint8_t** format,
                const std::uint8_t** data, std::uint32_t* size);

// The length of the "fmt " chunk whose data wave_parse gave as `format`: the
// chunk's size field, in the 4 bytes right before its data, which lie inside
// the bytes that wave_parse walked.
std::uint32_t wave_format_length(const std::uint8_t* format);

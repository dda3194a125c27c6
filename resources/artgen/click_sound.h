// The radio's button click as a RIFF/WAVE file, built from its samples.
#pragma once

#include <cstdint>
#include <vector>

namespace artgen {

// Format of the click: 8-bit unsigned mono PCM at 22050 samples a second.
inline constexpr std::uint32_t kClickSampleRate = 22050;
inline constexpr std::uint32_t kClickSampleCount = 127;  // about 5.8 ms

// The click's samples: silence (128) at the start, a short burst that dies
// away, and silence again at the end.
std::vector<std::uint8_t> click_samples();

// The 184-byte file: "RIFF" and the size of what follows (176), "WAVE", a
// 16-byte "fmt " chunk (PCM, 1 channel, 22050 samples and bytes a second,
// block align 1, 8 bits a sample), a 4-byte "fact" chunk holding the sample
// count, and a "data" chunk of the 127 samples with the pad byte that evens
// out its odd size.
std::vector<std::uint8_t> click_wav();

}  // namespace artgen

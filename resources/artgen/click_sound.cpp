#include "click_sound.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

namespace artgen {
namespace {

void put_tag(std::vector<std::uint8_t>& out, std::string_view tag) {
    out.insert(out.end(), tag.begin(), tag.end());
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFFu);
    put16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> click_samples() {
    // A struck contact: a 2.6 kHz ring under a fast exponential decay, with
    // a lower 900 Hz body that gives the click some weight. Both start at
    // zero phase, so the first sample is silence, and the decay leaves the
    // last samples at silence too.
    constexpr double kRing = 2600.0, kBody = 900.0;
    constexpr double kRingDecay = 10.0, kBodyDecay = 16.0;  // samples to fall to 1/e
    std::vector<std::uint8_t> samples;
    samples.reserve(kClickSampleCount);
    for (std::uint32_t i = 0; i < kClickSampleCount; ++i) {
        const double n = static_cast<double>(i);
        const double t = n / kClickSampleRate;
        const double ring = 80.0 * std::exp(-n / kRingDecay) * std::sin(2.0 * std::numbers::pi * kRing * t);
        const double body = 35.0 * std::exp(-n / kBodyDecay) * std::sin(2.0 * std::numbers::pi * kBody * t);
        const double level = std::clamp(128.0 + ring + body, 0.0, 255.0);
        samples.push_back(static_cast<std::uint8_t>(std::lround(level)));
    }
    return samples;
}

std::vector<std::uint8_t> click_wav() {
    constexpr std::uint32_t kFormatSize = 16, kFactSize = 4;
    constexpr std::uint32_t kPcm = 1, kChannels = 1, kBitsPerSample = 8;
    constexpr std::uint32_t kBlockAlign = kChannels * kBitsPerSample / 8;
    const std::vector<std::uint8_t> samples = click_samples();
    const auto data_size = static_cast<std::uint32_t>(samples.size());
    const std::uint32_t pad = data_size % 2;
    const std::uint32_t riff_size =
        4 + (8 + kFormatSize) + (8 + kFactSize) + (8 + data_size + pad);  // after the size field

    std::vector<std::uint8_t> out;
    out.reserve(8 + riff_size);
    put_tag(out, "RIFF");
    put32(out, riff_size);
    put_tag(out, "WAVE");

    put_tag(out, "fmt ");
    put32(out, kFormatSize);
    put16(out, kPcm);
    put16(out, kChannels);
    put32(out, kClickSampleRate);
    put32(out, kClickSampleRate * kBlockAlign);  // bytes a second
    put16(out, kBlockAlign);
    put16(out, kBitsPerSample);

    put_tag(out, "fact");
    put32(out, kFactSize);
    put32(out, data_size);  // samples per channel

    put_tag(out, "data");
    put32(out, data_size);
    out.insert(out.end(), samples.begin(), samples.end());
    if (pad != 0) out.push_back(0);
    return out;
}

}  // namespace artgen

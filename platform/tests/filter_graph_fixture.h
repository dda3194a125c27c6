// A simulated machine with COM initialised and a filter graph manager made
// through CoCreateInstance, and the media files the tests render: WAV files
// built chunk by chunk, and the signatures of the other kinds.
#pragma once

#include <cstdint>
#include <string>

#include "platform/tests/machine_fixture.h"
#include "platform/windows_api.h"

namespace winsim::testing {

inline std::string little_endian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// A RIFF chunk: its id, size and body, padded to an even size.
inline std::string chunk(const std::string& id, const std::string& body) {
    return id + little_endian(static_cast<std::uint32_t>(body.size()), 4) + body + std::string(body.size() % 2, '\0');
}

inline std::string riff(const std::string& form, const std::string& chunks) {
    return "RIFF" + little_endian(static_cast<std::uint32_t>(4 + chunks.size()), 4) + form + chunks;
}

// The 16 bytes of a PCM format chunk.
inline std::string pcm_format(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    const std::uint16_t block = static_cast<std::uint16_t>(channels * bits / 8);
    return little_endian(1, 2) + little_endian(channels, 2) + little_endian(rate, 4) + little_endian(rate * block, 4) +
           little_endian(block, 2) + little_endian(bits, 2);
}

// A WAV of `data_bytes` bytes of silence, mono 8-bit at `rate` bytes a second.
inline std::string wave(std::uint32_t rate, std::uint32_t data_bytes) {
    return riff("WAVE", chunk("fmt ", pcm_format(1, rate, 8)) + chunk("data", std::string(data_bytes, '\x80')));
}

inline std::u16string wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

constexpr std::uint64_t seconds_ns = 1'000'000'000ULL;
// One second in media time (100-nanosecond units).
constexpr LONGLONG media_second = 10'000'000;

class FilterGraphTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph_)),
                  S_OK);
        ASSERT_NE(graph_, nullptr);
    }
    void TearDown() override {
        if (graph_ != nullptr) graph_->Release();
        CoUninitialize();
        MachineTest::TearDown();
    }

    HRESULT render(const std::string& windows_path) { return graph_->RenderFile(wide(windows_path).c_str(), nullptr); }

    template <class Interface>
    Interface* query(REFIID interface_id) {
        void* object = nullptr;
        EXPECT_EQ(graph_->QueryInterface(interface_id, &object), S_OK);
        return static_cast<Interface*>(object);
    }

    // The record of the graph made last.
    MediaGraphRecord record() const {
        const auto graphs = machine().media_graphs();
        return graphs.empty() ? MediaGraphRecord{} : graphs.back();
    }

    IGraphBuilder* graph_ = nullptr;
};

}  // namespace winsim::testing

// DirectSound: the device object from DirectSoundCreate8 and from COM, the
// buffer descriptions it takes and refuses, a static buffer's lifecycle
// (lock, fill, unlock, play on the clock, volume, release) and the
// reference counts, as the machine records them.
#include <cstring>
#include <string>
#include <optional>
#include <vector>

#include "platform/sim/machine/machine.h"
#include "platform/tests/machine_fixture.h"
#include "platform/windows_api.h"

namespace winsim::testing {
namespace {

constexpr std::uint64_t ms = 1'000'000;

// The click's format: PCM, mono, 22050 samples a second, 8 bits.
WAVEFORMATEX click_format() { return WAVEFORMATEX{WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0}; }

DSBUFFERDESC static_buffer(WAVEFORMATEX* format, DWORD bytes) {
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = 0x000100E2;  // static, frequency, pan, volume, current position 2
    description.dwBufferBytes = bytes;
    description.lpwfxFormat = format;
    return description;
}

class DirectSound : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(DirectSoundCreate8(nullptr, &device_, nullptr), DS_OK);
        ASSERT_EQ(device_->SetCooperativeLevel(reinterpret_cast<HWND>(panel_window), DSSCL_NORMAL), DS_OK);
    }
    void TearDown() override {
        if (device_ != nullptr) device_->Release();
        MachineTest::TearDown();
    }
    IDirectSound8* device_ = nullptr;
};

TEST_F(DirectSound, AStaticBufferIsFilledPlayedOnTheClockSetInVolumeAndReleased) {
    WAVEFORMATEX format = click_format();
    DSBUFFERDESC description = static_buffer(&format, 127);
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(device_->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
    ASSERT_NE(buffer, nullptr);

    void* part1 = nullptr;
    void* part2 = reinterpret_cast<void*>(1);
    DWORD bytes1 = 0, bytes2 = 99;
    ASSERT_EQ(buffer->Lock(0, 127, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
    EXPECT_EQ(bytes1, 127u) << "a static buffer locked from 0 for its size is one part";
    EXPECT_EQ(part2, nullptr);
    EXPECT_EQ(bytes2, 0u);
    std::vector<std::uint8_t> samples(127);
    for (std::size_t n = 0; n < samples.size(); ++n) samples[n] = static_cast<std::uint8_t>(0x80 + n);
    std::memcpy(part1, samples.data(), samples.size());
    ASSERT_EQ(buffer->Unlock(part1, bytes1, part2, bytes2), DS_OK);

    ASSERT_EQ(buffer->SetVolume(-500), DS_OK);
    EXPECT_EQ(buffer->SetVolume(100), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetVolume(-10001), DSERR_INVALIDPARAM);
    LONG volume = 0;
    ASSERT_EQ(buffer->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -500);

    // 127 bytes at 22050 a second last 5.76 ms.
    machine().set_clock_ns(1000 * ms);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    DWORD status = 0;
    machine().set_clock_ns(1005 * ms);
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, static_cast<DWORD>(DSBSTATUS_PLAYING));
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK) << "playing again while it plays goes on";
    machine().set_clock_ns(1006 * ms);
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u) << "the play ended with the bytes";
    DWORD play_cursor = 1, write_cursor = 1;
    ASSERT_EQ(buffer->GetCurrentPosition(&play_cursor, &write_cursor), DS_OK);
    EXPECT_EQ(play_cursor, 0u);

    std::vector<SoundBufferRecord> records = machine().sound_buffers();
    ASSERT_EQ(records.size(), 1u);
    const SoundBufferRecord& record = records[0];
    EXPECT_EQ(record.data, samples);
    EXPECT_EQ(record.flags, 0x000100E2u);
    EXPECT_EQ(record.format_tag, WAVE_FORMAT_PCM);
    EXPECT_EQ(record.channels, 1u);
    EXPECT_EQ(record.samples_per_second, 22050u);
    EXPECT_EQ(record.bits_per_sample, 8u);
    EXPECT_EQ(record.volume, -500);
    EXPECT_EQ(record.plays, 2u);
    EXPECT_FALSE(record.playing);
    EXPECT_EQ(record.references, 1u);

    // The look without the bytes gives every other field, and the bytes are
    // there to ask for by the buffer's number, still whole.
    const std::vector<SoundBufferRecord> lean = machine().sound_buffers_without_data();
    ASSERT_EQ(lean.size(), 1u);
    EXPECT_TRUE(lean[0].data.empty());
    EXPECT_EQ(lean[0].number, record.number);
    EXPECT_EQ(lean[0].flags, record.flags);
    EXPECT_EQ(lean[0].samples_per_second, record.samples_per_second);
    EXPECT_EQ(lean[0].volume, record.volume);
    EXPECT_EQ(lean[0].plays, record.plays);
    EXPECT_EQ(lean[0].references, record.references);
    EXPECT_EQ(machine().sound_buffer_data(record.number), std::optional(samples));
    EXPECT_EQ(machine().sound_buffers()[0].data, samples);
    EXPECT_FALSE(machine().sound_buffer_data(record.number + 1));

    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(machine().sound_buffers()[0].references, 0u) << "released buffers stay recorded";
}

TEST_F(DirectSound, ReferenceCountsOfDevicesAndBuffers) {
    WAVEFORMATEX format = click_format();
    DSBUFFERDESC description = static_buffer(&format, 16);
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(device_->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
    EXPECT_EQ(buffer->AddRef(), 2u);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), DS_OK);
    EXPECT_EQ(static_cast<void*>(unknown), static_cast<void*>(buffer));
    EXPECT_EQ(machine().sound_buffers()[0].references, 3u);
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(buffer->QueryInterface(IID_IDirectSound8, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(unknown->Release(), 2u);
    EXPECT_EQ(buffer->Release(), 1u);
    EXPECT_EQ(buffer->Release(), 0u);

    EXPECT_EQ(device_->AddRef(), 2u);
    EXPECT_EQ(device_->Release(), 1u);
    EXPECT_EQ(machine().sound_devices().size(), 1u);
    EXPECT_EQ(device_->Release(), 0u);
    device_ = nullptr;
    EXPECT_EQ(machine().sound_devices()[0].references, 0u);
    EXPECT_EQ(machine().sound_devices()[0].cooperative_level, static_cast<std::uint32_t>(DSSCL_NORMAL));
}

TEST_F(DirectSound, BufferDescriptionsAreCheckedAsDirectSoundChecksThem) {
    struct Case {
        const char* what;
        void (*change)(DSBUFFERDESC&, WAVEFORMATEX&);
        HRESULT result;
    } cases[] = {
        {"the radio's", [](DSBUFFERDESC&, WAVEFORMATEX&) {}, DS_OK},
        {"16-bit stereo", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0}; }, DS_OK},
        {"the 20-byte description", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwSize = 20; }, DS_OK},
        {"a cbSize PCM does not read", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f.cbSize = 0x6166; }, DS_OK},
        {"size 0", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwSize = 0; }, DSERR_INVALIDPARAM},
        {"no format", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.lpwfxFormat = nullptr; }, DSERR_INVALIDPARAM},
        {"no bytes", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwBufferBytes = 0; }, DSERR_INVALIDPARAM},
        {"3 bytes", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwBufferBytes = 3; }, DSERR_INVALIDPARAM},
        {"reserved", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwReserved = 1; }, DSERR_INVALIDPARAM},
        {"unknown flag", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwFlags |= 0x00800000; }, DSERR_INVALIDPARAM},
        {"hardware and software", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwFlags |= DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE; }, DSERR_INVALIDPARAM},
        {"primary", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwFlags = DSBCAPS_PRIMARYBUFFER; }, DSERR_UNSUPPORTED},
        {"not PCM", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f.wFormatTag = 2; }, DSERR_BADFORMAT},
        {"12 bits", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f.wBitsPerSample = 12; }, DSERR_BADFORMAT},
        {"3 channels", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f.nChannels = 3; }, DSERR_BADFORMAT},
        {"block align", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f.nBlockAlign = 2; }, DSERR_INVALIDPARAM},
        {"bytes a second", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f.nAvgBytesPerSec = 22051; }, DSERR_INVALIDPARAM},
        {"50 samples a second", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f = {WAVE_FORMAT_PCM, 1, 50, 50, 1, 8, 0}; }, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        WAVEFORMATEX format = click_format();
        DSBUFFERDESC description = static_buffer(&format, 127);
        c.change(description, format);
        IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(1);
        EXPECT_EQ(device_->CreateSoundBuffer(&description, &buffer, nullptr), c.result) << c.what;
        EXPECT_EQ(buffer != nullptr, c.result == DS_OK) << c.what;
        if (buffer != nullptr) buffer->Release();
    }
    IDirectSoundBuffer* buffer = nullptr;
    WAVEFORMATEX format = click_format();
    DSBUFFERDESC description = static_buffer(&format, 127);
    EXPECT_EQ(device_->CreateSoundBuffer(nullptr, &buffer, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(device_->CreateSoundBuffer(&description, &buffer, reinterpret_cast<IUnknown*>(device_)),
              DSERR_NOAGGREGATION);
}

TEST_F(DirectSound, LocksAndControls) {
    WAVEFORMATEX format = click_format();
    DSBUFFERDESC description = static_buffer(&format, 100);
    description.dwFlags = DSBCAPS_STATIC;  // no controls
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(device_->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
    EXPECT_EQ(buffer->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(buffer->SetPan(0), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(buffer->SetFrequency(11025), DSERR_CONTROLUNAVAIL);

    void *part1 = nullptr, *part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    struct Case {
        DWORD offset, bytes, flags;
        bool second_part;
        HRESULT result;
        DWORD first, second;
    } cases[] = {
        {0, 100, 0, true, DS_OK, 100, 0},
        {90, 20, 0, true, DS_OK, 10, 10},  // past the end: on from the start
        {90, 20, 0, false, DSERR_INVALIDPARAM, 0, 0},
        {100, 1, 0, true, DSERR_INVALIDPARAM, 0, 0},
        {0, 101, 0, true, DSERR_INVALIDPARAM, 0, 0},
        {0, 0, 0, true, DSERR_INVALIDPARAM, 0, 0},
        {50, 0, DSBLOCK_ENTIREBUFFER, true, DS_OK, 50, 50},
    };
    for (const Case& c : cases) {
        bytes1 = bytes2 = 0;
        const HRESULT result = buffer->Lock(c.offset, c.bytes, &part1, &bytes1, c.second_part ? &part2 : nullptr,
                                            c.second_part ? &bytes2 : nullptr, c.flags);
        EXPECT_EQ(result, c.result) << c.offset << "+" << c.bytes;
        if (result != DS_OK) continue;
        EXPECT_EQ(bytes1, c.first);
        EXPECT_EQ(bytes2, c.second);
        EXPECT_EQ(buffer->Unlock(part1, bytes1, bytes2 != 0 ? part2 : nullptr, bytes2), DS_OK);
    }
    std::uint8_t outside[4];
    EXPECT_EQ(buffer->Unlock(outside, 4, nullptr, 0), DSERR_INVALIDPARAM) << "only parts of the buffer unlock";
    EXPECT_EQ(buffer->Play(0, 0, 2), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    machine().set_clock_ns(60'000 * ms);
    DWORD status = 0;
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, static_cast<DWORD>(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) << "a looping buffer plays on";
    ASSERT_EQ(buffer->Stop(), DS_OK);
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    buffer->Release();
}

TEST_F(DirectSound, TheComObjectWaitsForInitializeAndPlayWaitsForACooperativeLevel) {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    IDirectSound8* device = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound8,
                               reinterpret_cast<void**>(&device)),
              S_OK);
    ASSERT_NE(device, nullptr);
    WAVEFORMATEX format = click_format();
    DSBUFFERDESC description = static_buffer(&format, 127);
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(device->CreateSoundBuffer(&description, &buffer, nullptr), DSERR_UNINITIALIZED);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_UNINITIALIZED);
    ASSERT_EQ(device->Initialize(nullptr), DS_OK);
    EXPECT_EQ(device->Initialize(nullptr), DSERR_ALREADYINITIALIZED);
    ASSERT_EQ(device->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_PRIOLEVELNEEDED);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, 7), DSERR_INVALIDPARAM);
    ASSERT_EQ(device->SetCooperativeLevel(reinterpret_cast<HWND>(panel_window), DSSCL_NORMAL), DS_OK);
    EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(device->Release(), 0u);

    const std::vector<SoundDeviceRecord> devices = machine().sound_devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_TRUE(devices[1].initialized);
    EXPECT_EQ(devices[1].window, panel_window);
    CoUninitialize();
}

TEST_F(DirectSound, JournalNamesTheInterfaceAndTheFaultPlanFailsAMethod) {
    machine().plan_fault({.function = "IDirectSound8::CreateSoundBuffer", .error = static_cast<std::int64_t>(0x8007000E)});
    WAVEFORMATEX format = click_format();
    DSBUFFERDESC description = static_buffer(&format, 127);
    IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(1);
    machine().clear_journal();
    EXPECT_EQ(device_->CreateSoundBuffer(&description, &buffer, nullptr), DSERR_OUTOFMEMORY);
    EXPECT_EQ(buffer, nullptr);
    ASSERT_EQ(device_->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
    const std::vector<std::string> lines = journal_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, lines[0].find('(')), "IDirectSound8::CreateSoundBuffer");
    EXPECT_NE(lines[0].find("{size 36, flags 0x100E2, bytes 127, format 1 1x22050x8}"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("= 0x8007000E, error 2147942414 [injected]"), std::string::npos) << lines[0];
    buffer->Release();
}

}  // namespace
}  // namespace winsim::testing

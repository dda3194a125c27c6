// dsound: the device object, the buffer descriptions it takes and refuses,
// a static buffer locked, filled, set in volume and released, and the COM
// object that waits for Initialize.
#include <cstring>
#include <string>

#include "platform/conformance/conformance_fixture.h"

namespace conformance {
namespace {

// The click's format: PCM, mono, 22050 samples a second, 8 bits.
WAVEFORMATEX click_format() { return WAVEFORMATEX{WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0}; }

DSBUFFERDESC static_buffer(WAVEFORMATEX* format, DWORD bytes) {
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
                          DSBCAPS_GETCURRENTPOSITION2;
    description.dwBufferBytes = bytes;
    description.lpwfxFormat = format;
    return description;
}

// A hidden window of the test's own, for the cooperative level.
HWND sound_window() {
    static HWND window = [] {
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = DefWindowProcA;
        window_class.lpszClassName = "ConformanceSound";
        RegisterClassA(&window_class);
        return CreateWindowExA(0, "ConformanceSound", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }();
    return window;
}

class DSound : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(sound_window(), nullptr);
        const HRESULT made = DirectSoundCreate8(nullptr, &device_, nullptr);
        if (made == DSERR_NODRIVER) GTEST_SKIP() << "the machine has no sound device";
        ASSERT_EQ(made, DS_OK);
        ASSERT_EQ(device_->SetCooperativeLevel(sound_window(), DSSCL_NORMAL), DS_OK);
    }
    void TearDown() override {
        if (device_ != nullptr) device_->Release();
    }
    IDirectSound8* device_ = nullptr;
};

TEST_F(DSound, AStaticBufferIsLockedFilledSetInVolumeAndReleased) {
    WAVEFORMATEX format = click_format();
    DSBUFFERDESC description = static_buffer(&format, 127);
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(device_->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
    ASSERT_NE(buffer, nullptr);
    void* part1 = nullptr;
    void* part2 = reinterpret_cast<void*>(1);
    DWORD bytes1 = 0, bytes2 = 99;
    ASSERT_EQ(buffer->Lock(0, 127, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
    EXPECT_EQ(bytes1, 127u) << "a buffer locked from 0 for its size is one part";
    EXPECT_EQ(part2, nullptr);
    EXPECT_EQ(bytes2, 0u);
    std::memset(part1, 0x80, bytes1);
    ASSERT_EQ(buffer->Unlock(part1, bytes1, part2, bytes2), DS_OK);

    EXPECT_EQ(buffer->SetVolume(-500), DS_OK);
    EXPECT_EQ(buffer->SetVolume(100), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetVolume(-10001), DSERR_INVALIDPARAM);
    LONG volume = 0;
    ASSERT_EQ(buffer->GetVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -500);
    DWORD status = 99;
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u) << "not playing";

    EXPECT_EQ(buffer->AddRef(), 2u);
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(buffer->QueryInterface(IID_IDirectSound8, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(buffer->Release(), 1u);
    EXPECT_EQ(buffer->Release(), 0u);
}

TEST_F(DSound, BufferDescriptionsAreChecked) {
    struct Case {
        const char* what;
        void (*change)(DSBUFFERDESC&, WAVEFORMATEX&);
        HRESULT result;
    } cases[] = {
        {"the radio's", [](DSBUFFERDESC&, WAVEFORMATEX&) {}, DS_OK},
        {"16-bit stereo", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0}; },
         DS_OK},
        {"size 0", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwSize = 0; }, DSERR_INVALIDPARAM},
        {"no format", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.lpwfxFormat = nullptr; }, DSERR_INVALIDPARAM},
        {"no bytes", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwBufferBytes = 0; }, DSERR_INVALIDPARAM},
        {"3 bytes", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwBufferBytes = 3; }, DSERR_INVALIDPARAM},
        {"block align", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f.nBlockAlign = 2; }, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        WAVEFORMATEX format = click_format();
        DSBUFFERDESC description = static_buffer(&format, 127);
        c.change(description, format);
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(device_->CreateSoundBuffer(&description, &buffer, nullptr), c.result) << c.what;
        EXPECT_EQ(buffer != nullptr, c.result == DS_OK) << c.what;
        if (buffer != nullptr) buffer->Release();
    }
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(device_->CreateSoundBuffer(nullptr, &buffer, nullptr), DSERR_INVALIDPARAM);
}

// A buffer is in hardware or in software, not both.
TEST_F(DSound, ABufferInHardwareAndSoftwareIsRefused) {
    WAVEFORMATEX format = click_format();
    DSBUFFERDESC description = static_buffer(&format, 127);
    description.dwFlags |= DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE;
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(device_->CreateSoundBuffer(&description, &buffer, nullptr), DSERR_INVALIDPARAM);
    if (buffer != nullptr) buffer->Release();
}

// A PCM format's bytes a second are its samples a second times its block.
TEST_F(DSound, APcmFormatWhoseRateDisagreesIsRefused) {
    WAVEFORMATEX format = click_format();
    format.nAvgBytesPerSec = 22051;
    DSBUFFERDESC description = static_buffer(&format, 127);
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(device_->CreateSoundBuffer(&description, &buffer, nullptr), DSERR_INVALIDPARAM);
    if (buffer != nullptr) buffer->Release();
}

TEST(DSoundCom, TheComObjectWaitsForInitialize) {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    IDirectSound8* device = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound8,
                               reinterpret_cast<void**>(&device)),
              S_OK);
    EXPECT_EQ(device->SetCooperativeLevel(sound_window(), DSSCL_NORMAL), DSERR_UNINITIALIZED);
    const HRESULT initialized = device->Initialize(nullptr);
    if (initialized == DSERR_NODRIVER) {
        device->Release();
        CoUninitialize();
        GTEST_SKIP() << "the machine has no sound device";
    }
    EXPECT_EQ(initialized, DS_OK);
    EXPECT_EQ(device->Initialize(nullptr), DSERR_ALREADYINITIALIZED);
    EXPECT_EQ(device->SetCooperativeLevel(sound_window(), DSSCL_NORMAL), DS_OK);
    EXPECT_EQ(device->Release(), 0u);
    CoUninitialize();
}

}  // namespace
}  // namespace conformance

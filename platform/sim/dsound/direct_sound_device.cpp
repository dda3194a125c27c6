// The DirectSound 8 device object: DirectSoundCreate8, and the object
// CoCreateInstance makes for CLSID_DirectSound8 (which waits for
// Initialize). It makes secondary buffers from the descriptions it checks
// as DirectSound does; the primary buffer and buffer duplication are not
// simulated (DSERR_UNSUPPORTED).
#include <cstring>
#include <memory>
#include <string>

#include "platform/sim/dsound/dsound_state.h"
#include "platform/sim/dsound/sound_objects.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/machine_state.h"
#include "platform/sim/ole32/com_calls.h"
#include "platform/sim/ole32/com_classes.h"

extern "C" {
const CLSID CLSID_DirectSound = {0x47D4D946, 0x62E8, 0x11CF, {0x93, 0xBC, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const CLSID CLSID_DirectSound8 = {0x3901CC3F, 0x84B5, 0x4FA4, {0xBA, 0x35, 0xAA, 0x81, 0x72, 0xB8, 0xA0, 0x9B}};
const IID IID_IDirectSound = {0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectSound8 = {0xC50A7E93, 0xF395, 0x4834, {0x9E, 0xF6, 0x7F, 0xA9, 0x9D, 0xE5, 0x09, 0x66}};
const IID IID_IDirectSoundBuffer = {0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID DSDEVID_DefaultPlayback = {0xDEF00000, 0x9C6D, 0x47ED, {0xAA, 0xF1, 0x4D, 0xDA, 0x8F, 0x2B, 0x5C, 0x03}};
}

namespace winsim {
namespace {

constexpr DWORD known_buffer_flags =
    DSBCAPS_PRIMARYBUFFER | DSBCAPS_STATIC | DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRL3D |
    DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLFX |
    DSBCAPS_STICKYFOCUS | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_MUTE3DATMAXDISTANCE |
    DSBCAPS_LOCDEFER;

// The size of the DirectX 3 description, without the 3D algorithm.
constexpr DWORD description_v1_size = 20;

std::string description_fields(LPCDSBUFFERDESC description) {
    if (description == nullptr) return "NULL";
    std::string fields = "{size " + std::to_string(description->dwSize) + ", flags " +
                         arg::hex(description->dwFlags).shown + ", bytes " + std::to_string(description->dwBufferBytes);
    const WAVEFORMATEX* format = description->lpwfxFormat;
    if (format == nullptr) return fields + ", format NULL}";
    // The format's first 16 bytes (PCM has no more) as its fields.
    return fields + ", format " + std::to_string(format->wFormatTag) + " " + std::to_string(format->nChannels) + "x" +
           std::to_string(format->nSamplesPerSec) + "x" + std::to_string(format->wBitsPerSample) + "}";
}

// A description DirectSound takes for a secondary buffer.
HRESULT check_description(const DSBUFFERDESC& description) {
    if (description.dwSize != sizeof(DSBUFFERDESC) && description.dwSize != description_v1_size)
        return DSERR_INVALIDPARAM;
    if ((description.dwFlags & ~known_buffer_flags) != 0 || description.dwReserved != 0) return DSERR_INVALIDPARAM;
    if ((description.dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) return DSERR_UNSUPPORTED;
    if ((description.dwFlags & (DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE)) ==
        (DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE))
        return DSERR_INVALIDPARAM;
    if (description.dwBufferBytes < DSBSIZE_MIN || description.dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    const WAVEFORMATEX* format = description.lpwfxFormat;
    if (format == nullptr) return DSERR_INVALIDPARAM;
    // Only PCM: its record ends before cbSize, which is not read.
    if (format->wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
    if (format->nChannels < 1 || format->nChannels > 2) return DSERR_BADFORMAT;
    if (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) return DSERR_BADFORMAT;
    if (format->nSamplesPerSec < DSBFREQUENCY_MIN || format->nSamplesPerSec > DSBFREQUENCY_MAX)
        return DSERR_INVALIDPARAM;
    if (format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8) return DSERR_INVALIDPARAM;
    if (format->nAvgBytesPerSec != format->nSamplesPerSec * format->nBlockAlign) return DSERR_INVALIDPARAM;
    if ((description.dwFlags & DSBCAPS_CTRL3D) != 0 && format->nChannels != 1) return DSERR_INVALIDPARAM;
    return DS_OK;
}

class SoundDevice final : public IDirectSound8 {
public:
    explicit SoundDevice(std::shared_ptr<SoundDeviceState> state) : state_(std::move(state)) {}

    HRESULT WINAPI QueryInterface(REFIID interface_id, void** object) override {
        Call call("IDirectSound8::QueryInterface", {arg::handle(this), guid_arg(interface_id)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        if (object == nullptr) return failed(call, E_POINTER);
        if (interface_id != IID_IUnknown && interface_id != IID_IDirectSound8) {
            *object = nullptr;
            return failed(call, E_NOINTERFACE);
        }
        {
            MachineLock machine;
            ++state_->record.references;
        }
        *object = static_cast<IDirectSound8*>(this);
        return call.returns(DS_OK, {hresult_arg(DS_OK), arg::handle(*object)});
    }

    ULONG WINAPI AddRef() override {
        Call call("IDirectSound8::AddRef", {arg::handle(this)}, Errors::none);
        MachineLock machine;
        return call.returns(static_cast<ULONG>(++state_->record.references));
    }

    ULONG WINAPI Release() override {
        Call call("IDirectSound8::Release", {arg::handle(this)}, Errors::none);
        unsigned left = 0;
        {
            MachineLock machine;
            left = --state_->record.references;
        }
        if (left == 0) delete this;
        return call.returns(static_cast<ULONG>(left));
    }

    HRESULT WINAPI CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer,
                                     LPUNKNOWN outer) override {
        Call call("IDirectSound8::CreateSoundBuffer",
                  {arg::handle(this), arg::literal(description_fields(description)), arg::handle(outer)}, Errors::own);
        if (buffer != nullptr) *buffer = nullptr;
        if (call.injected()) return failed(call, planned_hresult(call));
        if (description == nullptr || buffer == nullptr) return failed(call, DSERR_INVALIDPARAM);
        if (outer != nullptr) return failed(call, DSERR_NOAGGREGATION);
        if (HRESULT refused = uninitialized()) return failed(call, refused);
        if (HRESULT refused = check_description(*description)) return failed(call, refused);
        *buffer = make_sound_buffer(state_->record.number, *description);
        return call.returns(DS_OK, {hresult_arg(DS_OK), arg::handle(*buffer)});
    }

    HRESULT WINAPI GetCaps(LPDSCAPS caps) override {
        Call call("IDirectSound8::GetCaps", {arg::handle(this)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        if (caps == nullptr || caps->dwSize != sizeof(DSCAPS)) return failed(call, DSERR_INVALIDPARAM);
        if (HRESULT refused = uninitialized()) return failed(call, refused);
        std::memset(caps, 0, sizeof *caps);
        caps->dwSize = sizeof *caps;
        // A software device: secondary buffers of any PCM format, nothing in hardware.
        caps->dwFlags = 0x00000400 | 0x00000800 | 0x00000100 | 0x00000200;  // DSCAPS_SECONDARY{MONO,STEREO,8BIT,16BIT}
        caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
        caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
        caps->dwPrimaryBuffers = 1;
        return call.returns(DS_OK, {hresult_arg(DS_OK)});
    }

    HRESULT WINAPI DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) override {
        Call call("IDirectSound8::DuplicateSoundBuffer", {arg::handle(this), arg::handle(original)}, Errors::own);
        if (duplicate != nullptr) *duplicate = nullptr;
        if (call.injected()) return failed(call, planned_hresult(call));
        return failed(call, DSERR_UNSUPPORTED);
    }

    HRESULT WINAPI SetCooperativeLevel(HWND window, DWORD level) override {
        Call call("IDirectSound8::SetCooperativeLevel", {arg::handle(this), arg::handle(window), arg::number(level)},
                  Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return failed(call, DSERR_INVALIDPARAM);
        if (HRESULT refused = uninitialized()) return failed(call, refused);
        {
            MachineLock machine;
            state_->record.cooperative_level = level;
            state_->record.window = reinterpret_cast<std::uintptr_t>(window);
        }
        return call.returns(DS_OK, {hresult_arg(DS_OK)});
    }

    HRESULT WINAPI Compact() override {
        Call call("IDirectSound8::Compact", {arg::handle(this)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        if (HRESULT refused = uninitialized()) return failed(call, refused);
        if (level() < DSSCL_PRIORITY) return failed(call, DSERR_PRIOLEVELNEEDED);
        return call.returns(DS_OK, {hresult_arg(DS_OK)});
    }

    HRESULT WINAPI GetSpeakerConfig(LPDWORD config) override {
        Call call("IDirectSound8::GetSpeakerConfig", {arg::handle(this)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        if (config == nullptr) return failed(call, DSERR_INVALIDPARAM);
        if (HRESULT refused = uninitialized()) return failed(call, refused);
        *config = 4;  // DSSPEAKER_STEREO
        return call.returns(DS_OK, {hresult_arg(DS_OK), arg::number(*config)});
    }

    HRESULT WINAPI SetSpeakerConfig(DWORD config) override {
        Call call("IDirectSound8::SetSpeakerConfig", {arg::handle(this), arg::hex(config)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        if (HRESULT refused = uninitialized()) return failed(call, refused);
        return call.returns(DS_OK, {hresult_arg(DS_OK)});
    }

    HRESULT WINAPI Initialize(LPCGUID device) override {
        Call call("IDirectSound8::Initialize", {arg::handle(this), device == nullptr ? arg::literal("NULL") : guid_arg(*device)},
                  Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        if (device != nullptr && *device != DSDEVID_DefaultPlayback) return failed(call, DSERR_NODRIVER);
        {
            MachineLock machine;
            if (state_->record.initialized) return failed(call, DSERR_ALREADYINITIALIZED);
            state_->record.initialized = true;
        }
        return call.returns(DS_OK, {hresult_arg(DS_OK)});
    }

    HRESULT WINAPI VerifyCertification(LPDWORD certified) override {
        Call call("IDirectSound8::VerifyCertification", {arg::handle(this)}, Errors::own);
        if (call.injected()) return failed(call, planned_hresult(call));
        if (certified == nullptr) return failed(call, DSERR_INVALIDPARAM);
        if (HRESULT refused = uninitialized()) return failed(call, refused);
        *certified = 1;  // DS_UNCERTIFIED: a simulated driver
        return call.returns(DS_OK, {hresult_arg(DS_OK), arg::number(*certified)});
    }

private:
    static HRESULT failed(Call& call, HRESULT result) {
        return call.fails(result, static_cast<std::uint32_t>(result), {hresult_arg(result)});
    }

    HRESULT uninitialized() const {
        MachineLock machine;
        return state_->record.initialized ? DS_OK : DSERR_UNINITIALIZED;
    }

    DWORD level() const {
        MachineLock machine;
        return state_->record.cooperative_level;
    }

    std::shared_ptr<SoundDeviceState> state_;
};

}  // namespace

IDirectSound8* make_direct_sound8(bool initialized) {
    DsoundLock machine;
    std::shared_ptr<SoundDeviceState> state = machine->sound.add_device();
    state->record.initialized = initialized;
    return new SoundDevice(std::move(state));
}

HRESULT make_sound_device(REFIID interface_id, void** object) {
    if (interface_id != IID_IDirectSound8 && interface_id != IID_IUnknown) return E_NOINTERFACE;
    *object = make_direct_sound8(false);
    return S_OK;
}

}  // namespace winsim

namespace arg = winsim::arg;

extern "C" {

HRESULT WINAPI DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* object, LPUNKNOWN outer) {
    winsim::Call call("DirectSoundCreate8", {device == nullptr ? arg::literal("NULL") : winsim::guid_arg(*device), arg::handle(outer)},
                      winsim::Errors::own);
    auto fail = [&](HRESULT result) {
        return call.fails(result, static_cast<std::uint32_t>(result), {winsim::hresult_arg(result)});
    };
    if (object != nullptr) *object = nullptr;
    if (call.injected()) return fail(winsim::planned_hresult(call));
    if (object == nullptr) return fail(DSERR_INVALIDPARAM);
    if (outer != nullptr) return fail(DSERR_NOAGGREGATION);
    if (device != nullptr && *device != DSDEVID_DefaultPlayback) return fail(DSERR_NODRIVER);
    *object = winsim::make_direct_sound8(true);
    return call.returns(DS_OK, {winsim::hresult_arg(DS_OK), arg::handle(*object)});
}

}  // extern "C"

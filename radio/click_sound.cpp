// The sound device and its static buffers.
#include "radio/click_sound.h"

#include <algorithm>
#include <cstring>

#include "radio/wave_parse.h"

constinit IDirectSound8* sound_device = nullptr;
constinit HINSTANCE module_instance = nullptr;
constinit bool com_initialized = false;

namespace {

// A static buffer whose volume, pan and frequency can be set, that reports
// its play position the modern way.
constexpr DWORD click_buffer_flags =
    DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;
static_assert(click_buffer_flags == 0x000100E2);
static_assert(sizeof(DSBUFFERDESC) == 36, "the buffer description of DirectSound 7 and later");
static_assert(sizeof(WAVEFORMATEX) == 18, "the format record, to its cbSize");

// Makes and fills a buffer for the sound found; null when either fails.
IDirectSoundBuffer* sound_buffer_make(DSBUFFERDESC& description, const std::uint8_t* format,
                                      const std::uint8_t* data, std::uint32_t size) {
    description.dwBufferBytes = size;
    // A format chunk that holds a whole WAVEFORMATEX record is read in place
    // in the resource or the file; DirectSound only reads it. A shorter one
    // (a WAVEFORMAT or PCMWAVEFORMAT record of 14 or 16 bytes) is copied into
    // a whole record whose other fields are zero, since DirectSound reads a
    // whole record and the chunk may be the last bytes of the sound.
    WAVEFORMATEX whole_format = {};
    const std::uint32_t format_length = wave_format_length(format);
    if (format_length < sizeof whole_format) {
        std::memcpy(&whole_format, format, format_length);
        description.lpwfxFormat = &whole_format;
    } else {
        description.lpwfxFormat = const_cast<WAVEFORMATEX*>(reinterpret_cast<const WAVEFORMATEX*>(format));
    }
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(sound_device->CreateSoundBuffer(&description, &buffer, nullptr))) return nullptr;
    if (!sound_buffer_fill(buffer, data, size)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

}  // namespace

int sound_device_create(HINSTANCE instance) {
    module_instance = instance;
    // Without COM, or without the DirectSound object, the radio goes on
    // without a sound device: its buttons work silently.
    com_initialized = SUCCEEDED(CoInitialize(nullptr));
    if (!com_initialized) return 0;
    void* device = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound8, &device)) ||
        device == nullptr) {
        sound_device = nullptr;
        return 0;
    }
    sound_device = static_cast<IDirectSound8*>(device);
    sound_device->Initialize(nullptr);
    sound_device->SetCooperativeLevel(GetActiveWindow(), DSSCL_NORMAL);
    return 1;
}

IDirectSoundBuffer* sound_buffer_load(LPCSTR name) {
    if (sound_device == nullptr) return nullptr;
    DSBUFFERDESC description = {};
    description.dwSize = sizeof(DSBUFFERDESC);
    description.dwFlags = click_buffer_flags;

    const std::uint8_t* format = nullptr;
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    if (wave_from_resource(module_instance, name, &format, &data, &size))
        return sound_buffer_make(description, format, data, size);

    const void* view = nullptr;
    if (!wave_from_file(name, &format, &data, &size, &view)) return nullptr;
    IDirectSoundBuffer* buffer = sound_buffer_make(description, format, data, size);
    UnmapViewOfFile(view);
    return buffer;
}

bool sound_buffer_fill(IDirectSoundBuffer* buffer, const std::uint8_t* data, std::uint32_t size) {
    if (buffer == nullptr || data == nullptr || size == 0) return false;
    void* first = nullptr;
    DWORD first_length = 0;
    void* second = nullptr;
    DWORD second_length = 0;
    if (FAILED(buffer->Lock(0, size, &first, &first_length, &second, &second_length, 0))) return false;
    // The two parts cover the bytes locked; what is copied never runs past
    // the sound's own bytes, whatever lengths the buffer gave.
    const std::uint32_t first_copied = std::min<std::uint32_t>(first_length, size);
    if (first != nullptr) std::memcpy(first, data, first_copied);
    if (second_length != 0 && second != nullptr)
        std::memcpy(second, data + first_copied, std::min<std::uint32_t>(second_length, size - first_copied));
    buffer->Unlock(first, first_length, second, second_length);
    return true;
}

int sound_buffer_play(IDirectSoundBuffer* buffer, std::uint32_t flags) {
    if (buffer != nullptr) buffer->Play(0, 0, flags);
    return 1;
}

int sound_buffer_set_volume(IDirectSoundBuffer* buffer, std::int32_t volume) {
    if (buffer != nullptr) buffer->SetVolume(std::clamp<std::int32_t>(volume, DSBVOLUME_MIN, DSBVOLUME_MAX));
    return 1;
}

int sound_buffer_release(IDirectSoundBuffer* buffer) {
    if (buffer != nullptr) buffer->Release();
    return 1;
}

int sound_device_release() {
    if (sound_device != nullptr) sound_device->Release();
    sound_device = nullptr;
    return 1;
}

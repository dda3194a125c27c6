// The click sound: a WAV sound read from one of the module's resources, or
// from a file, into a DirectSound static buffer once, and played on every
// click. When COM or the DirectSound object cannot be had there is no sound
// device, every load gives no buffer (null) and the radio clicks silently.
#pragma once

#include <cstdint>

#include "platform/windows_api.h"

// The module's one DirectSound object, null when there is none.
extern IDirectSound8* sound_device;
// The module instance given to sound_device_create: resources are looked up
// in it, and the file player uses it too.
extern HINSTANCE module_instance;
// Whether sound_device_create's CoInitialize succeeded (S_OK or S_FALSE): only
// then does the radio owe the thread a CoUninitialize at kill.
extern bool com_initialized;

// Keeps the instance, initialises COM on this thread and creates and sets up
// the sound device. Returns 1, or 0 when COM or the device could not be had.
int sound_device_create(HINSTANCE instance);
// A static buffer holding the sound of the RCDATA resource `name`, or, when
// there is no such resource or it is no WAV sound, of the file at path
// `name`. Null when neither gives a sound, when there is no sound device or
// when the buffer cannot be made or filled. The caller releases it.
IDirectSoundBuffer* sound_buffer_load(LPCSTR name);
// Plays the buffer from where it stands with the given play flags. Returns 1.
int sound_buffer_play(IDirectSoundBuffer* buffer, std::uint32_t flags);
// Sets the buffer's volume, clamped to -10000 (silence) to 0 (full), in
// hundredths of a decibel. Returns 1.
int sound_buffer_set_volume(IDirectSoundBuffer* buffer, std::int32_t volume);
// Releases the buffer; the caller's handle is left as it is. Returns 1.
int sound_buffer_release(IDirectSoundBuffer* buffer);
// Releases the sound device, which becomes null; COM stays initialised.
// Returns 1.
int sound_device_release();

// The sources of a sound: each gives the format, the samples and their size
// in bytes, each output optional, as wave_parse does. Nothing read lies
// outside the resource or the file.
bool wave_from_resource(HMODULE module, LPCSTR name, const std::uint8_t** format, const std::uint8_t** data,
                        std::uint32_t* size);
// On success `view` is the file's mapped view, which the outputs point into
// and which the caller unmaps when done with them.
bool wave_from_file(LPCSTR path, const std::uint8_t** format, const std::uint8_t** data, std::uint32_t* size,
                    const void** view);
// Copies `size` bytes of samples into the buffer. Fails for a null buffer or
// data, an empty sound, or a buffer that cannot be locked.
bool sound_buffer_fill(IDirectSoundBuffer* buffer, const std::uint8_t* data, std::uint32_t size);

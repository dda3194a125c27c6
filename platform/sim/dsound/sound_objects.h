// The DirectSound objects modules made on the simulated machine: each device
// object and sound buffer keeps its state in a record that the machine lists
// for the control plane (released objects too, until reset). The objects
// themselves belong to the module that holds them and end with their last
// Release; a reset forgets the records but leaves live objects working.
//
// Not real audio: a buffer plays for as long as its bytes last at its
// frequency on the machine clock, then stops with its play cursor back at 0.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/sim/include/dsound.h"
#include "platform/sim/machine/machine.h"

namespace winsim {

struct SoundDeviceState {
    SoundDeviceRecord record;
};

struct SoundBufferState {
    SoundBufferRecord record;
    std::uint32_t position = 0;         // play cursor while stopped, where play started while playing
    std::uint64_t play_started_ns = 0;  // machine time of the Play that started it
    bool looping = false;

    // The play cursor at machine time `now`; a play that ran to the end of
    // the bytes stops with its cursor at 0.
    std::uint32_t cursor(std::uint64_t now);
    std::uint32_t bytes_per_second() const;
};

class SoundObjects {
public:
    void reset() {
        devices_.clear();
        buffers_.clear();
    }
    std::shared_ptr<SoundDeviceState> add_device();
    std::shared_ptr<SoundBufferState> add_buffer();
    std::vector<SoundDeviceRecord> devices() const;
    std::vector<SoundBufferRecord> buffers(std::uint64_t now, bool with_data = true) const;
    std::optional<std::vector<std::uint8_t>> buffer_data(unsigned number) const;

private:
    std::vector<std::shared_ptr<SoundDeviceState>> devices_;
    std::vector<std::shared_ptr<SoundBufferState>> buffers_;
};

// A DirectSound 8 device object with one reference: initialised (as
// DirectSoundCreate8 gives it) or waiting for Initialize (as COM creates it).
IDirectSound8* make_direct_sound8(bool initialized);

// A static or streaming secondary buffer of the device `device`, made from
// a checked description: one reference, zeroed bytes.
IDirectSoundBuffer* make_sound_buffer(unsigned device, const DSBUFFERDESC& description);

}  // namespace winsim

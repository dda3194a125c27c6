// DirectSound's state on the machine: the records of the device objects and
// sound buffers modules made.
#pragma once

#include "platform/sim/dsound/sound_objects.h"
#include "platform/sim/machine/machine_state.h"

namespace winsim {

struct DsoundState {
    SoundObjects sound;

    void reset() { sound.reset(); }
    static DsoundState& held(MachineState& machine);
};

using DsoundLock = DllLock<DsoundState>;

}  // namespace winsim

// The multimedia devices' state on the machine: the CD drive, the table of
// open MCI devices on it and the audio mixer.
#pragma once

#include "platform/sim/machine/machine_state.h"
#include "platform/sim/winmm/cd_drive.h"
#include "platform/sim/winmm/mci_devices.h"
#include "platform/sim/winmm/mixer_device.h"

namespace winsim {

struct WinmmState {
    CdDrive cd_drive;
    MciDevices mci;
    MixerDevice mixer;

    void reset() {
        cd_drive.reset();
        mci.reset();
        mixer.reset();
    }
    static WinmmState& held(MachineState& machine);
};

using WinmmLock = DllLock<WinmmState>;

}  // namespace winsim

// COM's state on the machine: each thread's apartment and initialisations.
#pragma once

#include "platform/sim/machine/machine_state.h"
#include "platform/sim/ole32/com_apartments.h"

namespace winsim {

struct Ole32State {
    ComApartments com;

    void reset() { com.reset(); }
    static Ole32State& held(MachineState& machine);
};

using Ole32Lock = DllLock<Ole32State>;

}  // namespace winsim

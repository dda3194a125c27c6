// The filter graph's state on the machine: the records of the graphs
// modules made, their play, and how long each kind of media lasts.
#pragma once

#include "platform/sim/machine/machine_state.h"
#include "platform/sim/quartz/media_graphs.h"

namespace winsim {

struct QuartzState {
    MediaGraphs media;

    void reset() { media.reset(); }
    static QuartzState& held(MachineState& machine);
};

using QuartzLock = DllLock<QuartzState>;

}  // namespace winsim

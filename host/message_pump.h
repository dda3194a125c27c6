// The panel thread's message loop, run between updates so that windows a
// module creates on this thread (the radio's notification window) get their
// messages, as they would in the simulator.
#pragma once

namespace host {

// Dispatches every message waiting in this thread's queue; returns how many.
unsigned pump_messages();

}  // namespace host

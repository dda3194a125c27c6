// The machine clock as the modules read it: GetTickCount (kernel) and
// timeGetTime (winmm), milliseconds of simulated time in 32 bits, wrapping
// after 49.7 days as on Windows. The wall clock is never read.
#include "platform/sim/include/kernel32.h"
#include "platform/sim/include/winmm.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/machine_state.h"

namespace {

DWORD clock_milliseconds() {
    winsim::MachineLock machine;
    return static_cast<DWORD>((machine->clock_ns / 1'000'000) & 0xFFFFFFFFu);
}

}  // namespace

extern "C" {

DWORD WINAPI GetTickCount() {
    winsim::Call call("GetTickCount", {}, winsim::Errors::none);
    return call.returns(clock_milliseconds());
}

DWORD WINAPI timeGetTime() {
    winsim::Call call("timeGetTime", {}, winsim::Errors::none);
    return call.returns(clock_milliseconds());
}

}  // extern "C"

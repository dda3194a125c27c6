// GetTickCount: the machine clock as the kernel gives it to modules.
#include "platform/sim/include/kernel32.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/machine_state.h"

extern "C" {

DWORD WINAPI GetTickCount() {
    winsim::Call call("GetTickCount", {}, winsim::Errors::none);
    return call.returns(static_cast<DWORD>(winsim::clock_milliseconds()));
}

}  // extern "C"

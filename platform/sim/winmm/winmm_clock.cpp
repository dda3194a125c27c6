// timeGetTime: the machine clock as the multimedia timer gives it to modules.
#include "platform/sim/include/winmm.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/machine_state.h"

extern "C" {

DWORD WINAPI timeGetTime() {
    winsim::Call call("timeGetTime", {}, winsim::Errors::none);
    return call.returns(static_cast<DWORD>(winsim::clock_milliseconds()));
}

}  // extern "C"

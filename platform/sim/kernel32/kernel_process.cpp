// ExitProcess: the module ends the process. The call is journalled first;
// then the host's exit handler takes over and leaves the module call
// without returning, or, without a handler, the process ends.
#include <cstdio>
#include <cstdlib>

#include "platform/sim/include/kernel32.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/machine_state.h"

extern "C" {

void WINAPI ExitProcess(UINT exit_code) {
    {
        winsim::Call call("ExitProcess", {winsim::arg::number(exit_code)}, winsim::Errors::none);
        call.returns_void();
    }
    // The handler is taken from storage that outlives it, so nothing in
    // this frame needs to be destroyed once it is called.
    const winsim::ExitHandler* handler;
    {
        winsim::MachineLock machine;
        handler = machine->exit_handler;
    }
    if (handler != nullptr) {
        (*handler)("ExitProcess", exit_code);
        std::fprintf(stderr, "winsim: the exit handler returned; ending the process with code %u\n", exit_code);
    }
    std::exit(static_cast<int>(exit_code));
}

}  // extern "C"

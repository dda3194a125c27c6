// The C runtime's exit, _exit and _Exit as a module reaches them in the
// Linux build. Modules link with --wrap=exit,--wrap=_exit,--wrap=_Exit, so
// that a module ending the process is journalled and handed to the host's
// exit handler as ExitProcess is, instead of ending the host: on the
// simulated machine the process is the host's, not the module's.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include "platform/sim/machine/call.h"
#include "platform/sim/machine/machine_state.h"

namespace winsim {
namespace {

// `caller`: the return address in the module that called the function.
void hand_to_exit_handler(const char* function, int status, const void* caller) {
    {
        Call call(function, {arg::number(status)}, Errors::none, caller);
        call.returns_void();
    }
    // As in ExitProcess: the handler outlives its call and does not return.
    const ExitHandler* handler;
    {
        MachineLock machine;
        handler = machine->exit_handler;
    }
    if (handler != nullptr) {
        (*handler)(function, static_cast<unsigned>(status));
        std::fprintf(stderr, "winsim: the exit handler returned; ending the process with code %d\n", status);
    }
}

}  // namespace
}  // namespace winsim

extern "C" {

[[noreturn]] void __wrap_exit(int status) {
    winsim::hand_to_exit_handler("exit", status, __builtin_return_address(0));
    exit(status);
}

[[noreturn]] void __wrap__exit(int status) {
    winsim::hand_to_exit_handler("_exit", status, __builtin_return_address(0));
    _exit(status);
}

[[noreturn]] void __wrap__Exit(int status) {
    winsim::hand_to_exit_handler("_Exit", status, __builtin_return_address(0));
    _Exit(status);
}

}  // extern "C"

// The host's hold on the machine its modules run on. In the Linux build that
// is always the simulated machine: its clock follows the panel's updates,
// and a module's ExitProcess and C runtime exit come back to the host. In
// the Windows build a module's imports of ExitProcess, exit, _exit, _Exit
// and abort are pointed at the host when it is attached, and the machine is
// the real one, or, for a script that uses the simulated machine's
// commands, the simulated one the host carries: then the module's imports
// of every simulated function (platform/sim/machine/exported_functions.h)
// lead to it, and the simulated clock follows the panel's updates.
#pragma once

#include <cstdint>

namespace host::machine {

std::uint64_t clock_ns();
void set_clock_ns(std::uint64_t now);
// `handler` is called with the function's name and the exit code when a
// module ends the process; it must not return.
void on_process_exit(void (*handler)(const char* function, unsigned code));
// Makes a loaded module's process exits reach the handler (Windows build;
// the simulated machine does so for every module).
void attach_module(void* module_handle);
// False only when no window message can be waiting for the panel thread, so
// the message pump need not ask (always true on a real machine).
bool messages_may_be_waiting();
// Whether modules attached from now on (and those attached already) run on
// the simulated machine: the Linux build always does; in the Windows build a
// script chooses it before it loads a module.
void use_simulated_machine(bool simulated);
bool simulated_machine();

}  // namespace host::machine

// The host's hold on the machine its modules run on. In the Linux build that
// is the simulated machine: its clock follows the panel's updates, and a
// module's ExitProcess comes back to the host. In the Windows build the
// machine is real: the clock is its own and these do nothing.
#pragma once

#include <cstdint>

namespace host::machine {

std::uint64_t clock_ns();
void set_clock_ns(std::uint64_t now);
// `handler` is called with the exit code when a module calls ExitProcess; it
// must not return.
void on_process_exit(void (*handler)(unsigned code));

}  // namespace host::machine

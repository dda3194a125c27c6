#include "host/machine_link.h"

#include "platform/sim/machine/machine.h"

namespace host::machine {
namespace {
// The machine, found once: a panel update asks it twice.
winsim::Machine& simulated() {
    static winsim::Machine& machine = winsim::Machine::instance();
    return machine;
}
}  // namespace

std::uint64_t clock_ns() { return simulated().clock_ns(); }

void set_clock_ns(std::uint64_t now) { simulated().set_clock_ns(now); }

void on_process_exit(void (*handler)(const char* function, unsigned code)) {
    winsim::Machine::instance().set_exit_handler(handler);
}

void attach_module(void*) {}

bool messages_may_be_waiting() { return simulated().messages_waiting(); }

void use_simulated_machine(bool) {}

bool simulated_machine() { return true; }

}  // namespace host::machine

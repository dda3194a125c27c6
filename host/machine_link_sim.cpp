#include "host/machine_link.h"

#include "platform/sim/machine/machine.h"

namespace host::machine {

std::uint64_t clock_ns() { return winsim::Machine::instance().clock_ns(); }

void set_clock_ns(std::uint64_t now) { winsim::Machine::instance().set_clock_ns(now); }

void on_process_exit(void (*handler)(const char* function, unsigned code)) {
    winsim::Machine::instance().set_exit_handler(handler);
}

void attach_module(void*) {}

bool messages_may_be_waiting() { return winsim::Machine::instance().messages_waiting(); }

void use_simulated_machine(bool) {}

bool simulated_machine() { return true; }

}  // namespace host::machine

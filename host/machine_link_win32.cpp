#include "host/machine_link.h"

namespace host::machine {

std::uint64_t clock_ns() { return 0; }

void set_clock_ns(std::uint64_t) {}

void on_process_exit(void (*)(unsigned)) {}

}  // namespace host::machine

// Faults in threads a module started itself. Such a thread runs no guarded
// module call, so a fault there has no guard to end at; the fault trap tells
// it from a fault of the host by where it lies (the code of a loaded gauge
// module), records it here, and ends that thread alone. The panel that next
// collects its faults reports it as the module's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// The gauge modules loaded, by the base address of each (its instance
// handle on Windows, its load address on Linux).
void note_gauge_module(std::uintptr_t base);
void forget_gauge_module(std::uintptr_t base);
// For the fault trap: whether `base` is a loaded gauge module's. Takes no
// lock and allocates nothing.
bool is_gauge_module(std::uintptr_t base);

// For the fault trap: records a module thread's fault, said in `text`
// (cut to fit); the first one waiting is kept.
void record_module_thread_fault(const char* text);
// The module thread fault waiting to be reported, if any, taken once.
std::optional<std::string> take_module_thread_fault();

}  // namespace host

// Copies between the host and memory a module named, which may not be there:
// the host reads and writes a module's records through these, so that a
// garbage pointer in a record or a service argument is an error the host
// reports, never a crash of the host. The copy is one instruction that the
// fault trap knows: a fault there resumes after it with a failure instead of
// reaching any handler.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/abi.h"

namespace host {

// Copies `bytes` bytes from `from` to `to`; false when a byte of either could
// not be accessed, with the address at fault in `*failed_at`.
bool probe_copy(void* to, const void* from, std::size_t bytes, std::uintptr_t* failed_at = nullptr);

// As probe_copy, but throw HostError naming the module memory at fault.
void read_module_memory(void* to, Address from, std::size_t bytes);
void write_module_memory(Address to, const void* from, std::size_t bytes);

// For the fault trap: where to resume when `instruction` is the probe's copy.
// Returns 0 for any other instruction.
std::uintptr_t probe_resume_address(std::uintptr_t instruction);

}  // namespace host

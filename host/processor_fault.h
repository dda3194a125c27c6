// A fault the processor raised while code ran on the panel thread (a
// segmentation fault, a stack overflow, an illegal instruction, a division by
// zero), as the fault trap recorded it, and its text for a gauge author.
#pragma once

#include <cstdint>
#include <string>

namespace host {

enum class FaultKind {
    segmentation,         // memory that is not there or may not be used so
    bus_error,            // memory that cannot be reached (a mapped file cut short)
    stack_overflow,
    illegal_instruction,  // an undefined or privileged instruction
    division_by_zero,     // integer division
    integer_overflow,     // integer division of the most negative number by -1, into
    floating_point,       // an unmasked floating-point exception
    abort,                // abort() called: the process was to end at once
    registers_lost,       // the callee kept none of the callee-saved registers, so its caller's frame could not be found
};

enum class MemoryUse { unknown, read, write, execute };

struct ProcessorFault {
    FaultKind kind = FaultKind::segmentation;
    MemoryUse use = MemoryUse::unknown;      // segmentation and bus faults
    std::uintptr_t data_address = 0;         // the address read, written or executed
    std::uintptr_t instruction = 0;          // where the faulting instruction lies
    std::uintptr_t return_address = 0;       // a fault executing: the caller's return address, or 0
};

// "segmentation fault reading 0x00000000 at crash_null.so+0x11d6",
// "stack overflow at probe.gau+0x4f0", "division by zero at ..."; a write
// into the guard page after a host buffer names the buffer.
std::string describe(const ProcessorFault& fault);
// The same, with the faulting instruction's place given ("crash.so+0x1190"),
// as found while the code was there: the module may be gone by the report.
std::string describe(const ProcessorFault& fault, const std::string& instruction_place);

// Where code lies: "crash_null.so+0x11d6" inside a loaded module (the
// executable too), "0x12345678" outside every one.
std::string code_location(std::uintptr_t address);

#if !defined(_WIN32)
// The loaded object whose code holds `address` (Linux): its path as loaded
// (the program's own as it was started) and the address it was loaded at;
// false outside every one. Unlike dladdr it does not wait for the lock that
// dlopen holds while a module's constructors run, so a watcher can name
// where a hanging constructor is. Allocates nothing.
struct CodeObject {
    const char* path = nullptr;
    std::uintptr_t base = 0;
};
bool find_code_object(std::uintptr_t address, CodeObject& found);
#endif

// The kind's words without addresses: "segmentation fault", "stack overflow".
const char* kind_text(FaultKind kind);
// "reading", "writing", "executing", or "" when unknown.
const char* use_text(MemoryUse use);

}  // namespace host

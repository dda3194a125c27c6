// Calling module code with a measured stack. Every call from the host into a
// module goes through invoke_stdcall, which pushes the argument words, calls,
// and reports how many bytes the callee popped and which callee-saved
// registers it did not preserve. A stdcall callee must pop exactly its
// arguments and keep ebx, esi, edi and ebp; a module that declares a routine
// with the wrong convention or argument count, or whose code damages those
// registers, is reported instead of corrupting the host, whose stack pointer
// and registers are restored whatever the callee did.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/abi.h"

namespace host {

enum class Returns { word, double_value };

struct CallOutcome {
    Word eax = 0;
    Word edx = 0;
    double value = 0.0;    // st(0), for callees that return a double
    int popped_bytes = 0;  // how far the callee moved the stack pointer on return
    // Callee-saved registers the callee returned changed: bit 0 ebx, 1 esi,
    // 2 edi, 3 ebp.
    Word clobbered_registers = 0;
};

CallOutcome invoke_stdcall(const void* function, std::span<const Word> arguments, Returns returns);

// Words of a double passed by value, low word first.
void push_double(double value, Word words[2]);

// "ebx", "ebx and esi", "ebx, esi and edi" for a clobbered_registers mask.
std::string register_names(Word clobbered);

// For the fault trap: whether `instruction` is where the thunk stops when the
// callee kept none of the callee-saved registers.
bool is_lost_registers_instruction(std::uintptr_t instruction);

}  // namespace host

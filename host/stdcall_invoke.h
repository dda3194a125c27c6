// Calling module code with a measured stack. Every call from the host into a
// module goes through invoke_stdcall, which pushes the argument words, calls,
// and reports how many bytes the callee popped. A stdcall callee must pop
// exactly its arguments; a module that declares a routine with the wrong
// convention or argument count is reported instead of corrupting the host,
// whose stack pointer is restored whatever the callee did.
#pragma once

#include <cstdint>
#include <span>

#include "host/abi.h"

namespace host {

enum class Returns { word, double_value };

struct CallOutcome {
    Word eax = 0;
    Word edx = 0;
    double value = 0.0;    // st(0), for callees that return a double
    int popped_bytes = 0;  // how far the callee moved the stack pointer on return
};

CallOutcome invoke_stdcall(const void* function, std::span<const Word> arguments, Returns returns);

// Words of a double passed by value, low word first.
void push_double(double value, Word words[2]);

}  // namespace host

// The process's trap for processor faults. Inside a module call (see
// call_guard.h) a fault is recorded in the call's guard and the call is
// abandoned there; a fault in the host's probe of module memory makes the
// probe fail; any other fault is the host's own and ends the process loudly,
// with a message naming it after what was printed so far.
//
// Linux: handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT on an
// alternate signal stack of each thread that calls modules, so that a stack
// overflow is caught too. Windows: a vectored exception handler, and an
// unhandled-exception filter as the last line, so that no debugger starts;
// a fault inside a system library is left to that library's own handlers
// first (some answer a bad pointer with an error), and comes to the filter
// when none takes it.
#pragma once

namespace host {

// Installs the trap once for the process and, on Linux, the calling
// thread's alternate signal stack. Cheap when done before.
void ensure_fault_trap();

}  // namespace host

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
// A module may try to replace the trap's handlers (sigaction or signal on
// Linux, SetUnhandledExceptionFilter on Windows), after which its next fault
// would end the process. keep_fault_trap_in points a loaded module's calls
// of those functions at the host, which keeps its own handlers and reports
// the attempt; reassert_fault_trap puts the handlers back where something
// replaced them anyway (a module's constructor, before the host could point
// its calls).
#pragma once

#include <string>

namespace host {

// Installs the trap once for the process and, on Linux, the calling
// thread's alternate signal stack. Cheap when done before.
void ensure_fault_trap();

// Told what a module tried ("set the handler of SIGSEGV to SIG_DFL"), from
// inside the module's call.
using TrapReplacementReport = void (*)(const std::string& what);
void on_trap_replacement(TrapReplacementReport report);

// Points the module's calls that would replace the trap's handlers at the
// host: on Linux `library` is the shared object's dlopen handle, on Windows
// its HMODULE.
void keep_fault_trap_in(void* library);

// Puts back each of the trap's handlers that something replaced; returns
// what was replaced ("the handler of SIGSEGV"), empty when nothing was.
std::string reassert_fault_trap();

}  // namespace host

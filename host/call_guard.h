// The guard around every call from the host into a module. A call runs
// inside run_guarded; the guards of the calls in progress on a thread form a
// chain, innermost first. Whatever must end the innermost call without
// returning through the module's frames comes back to its guard:
// - a processor fault in the call (the fault trap records it in the guard
//   and resumes the thread at resume_after_fault, which jumps back);
// - a host service that must not return to the module (an unserved slot, a
//   service that failed, the module ending the process): leave_guarded_call.
// Only the module's frames, the stdcall thunk and the service's entry point
// lie between a guard and the jump, none of which hold anything to destroy.
#pragma once

#include <cstdint>

#include "host/call_name.h"
#include "host/processor_fault.h"

namespace host {

// Made at every module call: the jump buffer is __builtin_setjmp's and
// enter_call_guard fills the words up to the control words, so those are
// not cleared beforehand; nor is `fault`, written only with `faulted`.
struct CallGuard {
    CallGuard() {}  // leaves `fault` unwritten
    void* jump[5];  // __builtin_setjmp's buffer
    CallGuard* outer;
    const CallName* what;         // names the call in reports
    std::uintptr_t stack_top;     // the stack below it belongs to the call
    void* exception_chain;        // Windows: the structured exception handler chain at entry
    std::uint32_t mxcsr;
    std::uint16_t x87_control;
    bool faulted = false;  // set with `fault` by the fault trap
    // The call is the loader's (LoadLibraryA, FreeLibrary; on Linux dlopen,
    // dlclose), which runs the module's DllMain and static constructors or
    // destructors holding the loader's lock: a jump out of it would keep the
    // lock taken, and the next load or thread would wait for it for ever. A
    // fault of the module's code there is recorded in `fault`, and the
    // module's function ends instead: on Windows the loader's own exception
    // handler ends DllMain and fails the load; on Linux the fault trap
    // returns from the module's function the loader or the C runtime
    // called, as if it had returned (fault_trap_posix.cpp). Only when that
    // cannot be done does the call end at its guard.
    bool in_loader = false;
    const char* loader_module;  // Linux, with in_loader: the path the module was opened by
    // With in_loader: where the trap writes the faulting instruction's place
    // ("crash.so+0x1190"), found while the module is still there.
    char* loader_fault_place;
    static constexpr unsigned loader_fault_place_size = 128;
    // What the fault was; it holds one only when `faulted` is set.
    union {
        ProcessorFault fault;
    };
};

enum class CallEnd { returned, left, faulted };

namespace call_guard_detail {
// volatile: a watcher on another thread reads it while this thread stands
// still, and must find the chain whole at any instruction.
inline thread_local CallGuard* volatile innermost = nullptr;
// The fault trap is ready on this thread (ensure_fault_trap).
inline thread_local bool thread_ready = false;
// Readies the thread's fault trap, once for the thread's life.
void ready_thread();
}  // namespace call_guard_detail

// Made inline: every module call enters and leaves a guard.
inline void enter_call_guard(CallGuard& guard, const CallName& what) {
    if (!call_guard_detail::thread_ready) [[unlikely]]
        call_guard_detail::ready_thread();
    // The stack below this frame's belongs to the call: when the call is
    // left, it holds only frames that are gone.
    std::uintptr_t stack = 0;
    asm volatile("movl %%esp, %0" : "=r"(stack));
    guard.stack_top = stack;
    guard.what = &what;
#if defined(_WIN32)
    // The head of the thread's chain of structured exception handlers, the
    // first word of its thread information block.
    asm volatile("movl %%fs:0, %0" : "=r"(guard.exception_chain));
#else
    guard.exception_chain = nullptr;
#endif
    asm volatile("fnstcw %0\n\tstmxcsr %1" : "=m"(guard.x87_control), "=m"(guard.mxcsr));
    guard.outer = call_guard_detail::innermost;
    // The guard is whole before the chain leads to it: a watcher that stops
    // this thread anywhere reads only filled guards.
    asm volatile("" ::: "memory");
    call_guard_detail::innermost = &guard;
}

inline void leave_call_guard(CallGuard& guard) { call_guard_detail::innermost = guard.outer; }
// After the jump back: the guard leaves the chain, and the processor state
// the module may have left behind (floating-point control, direction, on
// Windows the exception handler chain and the stack's guard page) is the
// host's again.
CallEnd land_in_call_guard(CallGuard& guard);

// Runs `body`, which calls into a module. Returns how it ended; a fault is
// copied into `*fault`.
template <class Body>
CallEnd run_guarded(const CallName& what, Body&& body, ProcessorFault* fault = nullptr) {
    CallGuard guard;
    enter_call_guard(guard, what);
    if (__builtin_setjmp(guard.jump) != 0) {
        const CallEnd end = land_in_call_guard(guard);
        if (end == CallEnd::faulted && fault != nullptr) *fault = guard.fault;
        return end;
    }
    body();
    leave_call_guard(guard);
    return CallEnd::returned;
}

// The innermost guard of this thread's calls, or null outside any call.
CallGuard* innermost_call_guard();
// Where this thread keeps its innermost guard, for a watcher on another
// thread that reads it while this thread stands still.
CallGuard* const volatile* call_guard_chain();
bool inside_guarded_call();

// Ends the innermost call at its guard, which reports it as left. Must be
// inside a guarded call.
[[noreturn]] void leave_guarded_call();
// Ends the innermost call at its guard as faulted with `fault`.
[[noreturn]] void fault_guarded_call(const ProcessorFault& fault);

// For the fault trap: after it recorded the fault in `guard`, the thread
// resumes at `instruction` with the stack pointer `stack`, below the frames
// that survive the call.
struct Resumption {
    std::uintptr_t instruction = 0;
    std::uintptr_t stack = 0;
};
Resumption resumption_for(const CallGuard& guard);

}  // namespace host

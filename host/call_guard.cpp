#include "host/call_guard.h"

#include <cstdio>
#include <cstdlib>

#include "host/fault_trap.h"

#if defined(__SANITIZE_ADDRESS__)
#include <pthread.h>
#include <sanitizer/asan_interface.h>
#endif
#if defined(_WIN32)
#include <malloc.h>  // _resetstkoflw, the C runtime's restoration of a stack's guard page

#include "platform/windows_api.h"
#endif

namespace host {
namespace {

using call_guard_detail::innermost;

// Back to `guard`, past the frames of its call. It may run on the stack of
// those frames, which AddressSanitizer has marked as theirs: it touches no
// stack memory of its own, and the guard's landing clears the marks.
[[noreturn]] __attribute__((no_sanitize_address)) void jump_back(CallGuard& guard) {
    __builtin_longjmp(guard.jump, 1);
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer marks each frame's stack as the frame's; frames a jump
// leaves behind never clear their marks, which would then stand for frames
// made there later. The landing clears them, from the end of the stack up.
thread_local std::uintptr_t stack_end = 0;

void note_stack_end() {
    if (stack_end != 0) return;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
    void* low = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0) stack_end = reinterpret_cast<std::uintptr_t>(low);
    pthread_attr_destroy(&attributes);
}

void clear_marks_of_left_frames() {
    volatile char here = 0;
    const auto top = reinterpret_cast<std::uintptr_t>(&here);
    if (stack_end != 0 && top > stack_end)
        __asan_unpoison_memory_region(reinterpret_cast<void*>(stack_end), top - stack_end);
}
#endif

}  // namespace

void call_guard_detail::ready_thread() {
    ensure_fault_trap();
#if defined(__SANITIZE_ADDRESS__)
    note_stack_end();
#endif
    thread_ready = true;
}

CallEnd land_in_call_guard(CallGuard& guard) {
    innermost = guard.outer;
#if defined(__SANITIZE_ADDRESS__)
    clear_marks_of_left_frames();
#endif
#if defined(_WIN32)
    // Handlers that frames of the call registered are gone with the frames.
    asm volatile("movl %0, %%fs:0" : : "r"(guard.exception_chain) : "memory");
#endif
    if (!guard.faulted) return CallEnd::left;
    // The module may have stopped halfway through anything: an x87 stack
    // half full, its own rounding or exception masks.
    asm volatile("fninit\n\tfldcw %0\n\tldmxcsr %1" : : "m"(guard.x87_control), "m"(guard.mxcsr));
#if defined(_WIN32)
    // The overflow used up the guard page at the end of the stack; without it
    // the next overflow would end the process.
    if (guard.fault.kind == FaultKind::stack_overflow && _resetstkoflw() == 0)
        std::fprintf(stderr, "panel-host: the stack's guard page could not be restored after the overflow\n");
#endif
    return CallEnd::faulted;
}

CallGuard* innermost_call_guard() { return innermost; }

CallGuard* const volatile* call_guard_chain() { return &innermost; }

bool inside_guarded_call() { return innermost != nullptr; }

void leave_guarded_call() {
    CallGuard* guard = innermost;
    if (guard == nullptr) {
        std::fprintf(stderr, "panel-host: a module call was to be left outside any module call\n");
        std::abort();
    }
    jump_back(*guard);
}

void fault_guarded_call(const ProcessorFault& fault) {
    CallGuard* guard = innermost;
    if (guard == nullptr) {
        std::fprintf(stderr, "panel-host: %s outside any module call\n", kind_text(fault.kind));
        std::abort();
    }
    guard->fault = fault;
    guard->faulted = true;
    jump_back(*guard);
}

namespace {

// Where the fault trap resumes the faulting thread: on the stack of the
// abandoned call, the jump back to its guard.
[[noreturn]] __attribute__((no_sanitize_address)) void resume_after_fault() { jump_back(*innermost); }

}  // namespace

Resumption resumption_for(const CallGuard& guard) {
    Resumption resumption;
    resumption.instruction = reinterpret_cast<std::uintptr_t>(&resume_after_fault);
    // 16-byte aligned as at a call, less the return address a call pushes.
    resumption.stack = ((guard.stack_top - 512) & ~static_cast<std::uintptr_t>(15)) - 4;
    return resumption;
}

}  // namespace host

// A version 610 test gauge that breaks the way a faulty gauge can break, one
// way per module: the build names the fault with a compile definition
// (CRASH_NULL, CRASH_STACK_OVERFLOW, ...), see host/tests/CMakeLists.txt.
// Most faults happen in the needle callback, inside the host's
// element_list_update inside the update routine, once simulation variable
// 700 (or the token CRASH_TOKEN names) is not 0; until then the callback
// returns 0. In CRASH_BAD_ELEMENT the
// records themselves are faulty: an element list holds a garbage pointer.
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#if defined(CRASH_THREAD) && !defined(_WIN32)
#include <pthread.h>
#endif

#include "frame/gauge_routines.h"
#include "platform/windows_api.h"

extern GaugeHeader crash;
extern MouseRect crash_mouse_rects[];

#if !defined(CRASH_TOKEN)
#define CRASH_TOKEN 700
#endif

namespace {

// Values the compiler cannot see through, so that it compiles the faults as
// written instead of reasoning them away.
[[maybe_unused]] volatile std::uintptr_t no_address = 0;
[[maybe_unused]] volatile std::uintptr_t garbage_address = 0x40;
[[maybe_unused]] volatile int zero = 0;
[[maybe_unused]] volatile int dividend = 7;
[[maybe_unused]] volatile bool deeper = true;

#if defined(CRASH_STACK_OVERFLOW)
__attribute__((noinline)) int descend(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    return deeper ? descend(depth + 1) + frame[0] : frame[0];
}
#endif

#if defined(CRASH_THREAD)
// A thread of the module's own that reads through a null pointer.
#if defined(_WIN32)
__attribute__((no_sanitize("undefined"))) DWORD WINAPI faulting_thread(LPVOID) {
    return static_cast<DWORD>(*reinterpret_cast<volatile int*>(no_address));
}
#else
__attribute__((no_sanitize("undefined"))) void* faulting_thread(void*) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(*reinterpret_cast<volatile int*>(no_address)));
}
#endif
#endif

#if !defined(CRASH_CLOBBER)
// The sanitizer build must let the faults happen as written.
__attribute__((no_sanitize("undefined"))) double fault() {
#if defined(CRASH_NULL)
    return *reinterpret_cast<volatile double*>(no_address);
#elif defined(CRASH_LIBRARY_NULL)
    // The fault lies in the C runtime, which the module handed a null text.
    return static_cast<double>(std::strlen(reinterpret_cast<const char*>(no_address)));
#elif defined(CRASH_CALL_NULL)
    auto function = reinterpret_cast<double (*)()>(no_address);
    return function() + 1;
#elif defined(CRASH_STACK_OVERFLOW)
    return descend(0);
#elif defined(CRASH_ILLEGAL)
    __builtin_trap();
#elif defined(CRASH_DIVIDE)
    return dividend / zero;
#elif defined(CRASH_HANG)
    for (;;) asm volatile("");
#elif defined(CRASH_THROW)
    // The host reads the variable it is given: at this address there is
    // none, and the host's error must not unwind through this frame.
    frame::host().lookup_var(reinterpret_cast<ModuleVariable*>(garbage_address));
    return 1;
#elif defined(CRASH_EXIT)
    std::exit(0);
#elif defined(CRASH_EXIT_PROCESS)
    ExitProcess(5);
#elif defined(CRASH_ABORT)
    std::abort();
#elif defined(CRASH_DIRECTION)
    // Returns with the direction flag set: the caller's string functions
    // would run backwards.
    asm volatile("std" ::: "memory");
    return 1;
#elif defined(CRASH_MXCSR)
    // Flushes the SSE unit's results to zero from now on.
    unsigned mxcsr = 0;
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr |= 0x8000;
    asm volatile("ldmxcsr %0" : : "m"(mxcsr));
    return 1;
#elif defined(CRASH_X87)
    // Rounds the x87 unit's results toward zero from now on.
    unsigned short control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    control |= 0x0C00;
    asm volatile("fldcw %0" : : "m"(control));
    return 1;
#elif defined(CRASH_SIGNAL)
    // Takes the fault handling away, then faults in the C runtime.
#if defined(_WIN32)
    SetUnhandledExceptionFilter(nullptr);
#else
    struct sigaction default_action = {};
    default_action.sa_handler = SIG_DFL;
    sigaction(SIGSEGV, &default_action, nullptr);
#endif
    std::signal(SIGSEGV, SIG_DFL);
    return static_cast<double>(std::strlen(reinterpret_cast<const char*>(no_address)));
#elif defined(CRASH_SIGNAL_AT_LOAD)
    return static_cast<double>(std::strlen(reinterpret_cast<const char*>(no_address)));
#elif defined(CRASH_THREAD)
    // Starts a thread that faults, and waits for it to end.
#if defined(_WIN32)
    HANDLE thread = CreateThread(nullptr, 0, faulting_thread, nullptr, 0, nullptr);
    if (thread != nullptr) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
#else
    pthread_t thread;
    if (pthread_create(&thread, nullptr, faulting_thread, nullptr) == 0) pthread_join(thread, nullptr);
#endif
    return 1;
#elif defined(CRASH_ESCAPE)
    // No handler anywhere: the C++ runtime ends the process with abort().
    throw std::runtime_error("a gauge's own error, thrown out of its callback");
#else
    return 1;
#endif
}
#endif

#if defined(CRASH_CONSTRUCTOR)
// A static object whose constructor faults: the module faults as it loads.
struct FaultsWhenMade {
    __attribute__((no_sanitize("undefined"))) FaultsWhenMade() { *reinterpret_cast<volatile int*>(no_address) = 1; }
} faults_when_made;
#elif defined(CRASH_SIGNAL_AT_LOAD)
// A static object whose constructor takes the fault handling away as the
// module loads; the needle's fault comes later, in the C runtime.
struct TakesFaultHandling {
    TakesFaultHandling() {
#if defined(_WIN32)
        SetUnhandledExceptionFilter(nullptr);
#else
        struct sigaction default_action = {};
        default_action.sa_handler = SIG_DFL;
        sigaction(SIGSEGV, &default_action, nullptr);
#endif
    }
} takes_fault_handling;
#elif defined(CRASH_HANG_AT_LOAD)
// A static object whose constructor never returns.
struct NeverMade {
    NeverMade() {
        for (;;) asm volatile("");
    }
} never_made;
#elif defined(CRASH_DESTRUCTOR)
// A static object whose destructor faults: the module faults as it unloads.
struct FaultsWhenDestroyed {
    __attribute__((no_sanitize("undefined"))) ~FaultsWhenDestroyed() {
        *reinterpret_cast<volatile int*>(no_address) = 1;
    }
} faults_when_destroyed;
#endif

}  // namespace

#if defined(CRASH_ENTRY)
// The library's entry point faults as the library is attached: on Windows
// the DllMain the build makes the entry point (in place of the C runtime's),
// on Linux a constructor function.
#if defined(_WIN32)
extern "C" __attribute__((no_sanitize("undefined"))) BOOL WINAPI crash_entry(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) *reinterpret_cast<volatile int*>(no_address) = 1;
    return TRUE;
}
#else
__attribute__((constructor, no_sanitize("undefined"))) static void crash_entry() {
    *reinterpret_cast<volatile int*>(no_address) = 1;
}
#endif
#endif

#if defined(CRASH_CLOBBER)
// Returns its variable's value and, when that is not 0, leaves ebx changed,
// which a stdcall function must preserve. Written in assembly so that the
// compiler cannot save the register for it.
extern "C" double GAUGE_CALL crash_needle(ModuleVariable* source) asm("crash_clobber_needle");
asm(R"(
    .text
crash_clobber_needle:
    movl 4(%esp), %eax
    fldl 12(%eax)
    fldz
    fucomip %st(1), %st
    je 1f
    movl $0x0BADC0DE, %ebx
1:
    ret $4
)");
#else
double GAUGE_CALL crash_needle(ModuleVariable* source) { return source->value != 0 ? fault() : 0; }
#endif

extern v610::NeedleElement needle;

#if defined(CRASH_BAD_ELEMENT)
// Not constinit: an address made from a number is no constant expression,
// though the compiler lays it out as one.
ElementHeader* background_next[] = {reinterpret_cast<ElementHeader*>(0x40), nullptr};
#else
constinit ElementHeader* background_next[] = {&needle.header, nullptr};
#endif

constinit v610::StaticImageElement background = {
    .header = {.kind = element_static_image, .bitmap_id = 100, .gauge = &crash, .next_elements = background_next},
};

constinit v610::NeedleElement needle = {
    .header = {.kind = element_needle, .bitmap_id = 101, .x = 10, .y = 10, .gauge = &crash},
    .needle = {.source = {.token = CRASH_TOKEN}, .callback = crash_needle},
};

constinit ElementHeader* crash_elements[] = {&background.header, nullptr};

constinit MouseRect crash_mouse_rects[] = {
    {.type = mouse_parent, .cursor = cursor_none},
    {.type = mouse_end_of_parent, .cursor = cursor_none},
    {.type = mouse_end_of_list, .cursor = cursor_none},
};

using crash_routines = frame::Routines610<crash, crash_mouse_rects>;
constinit GaugeHeader crash = frame::gauge_header_610<crash_routines>("crash", crash_elements, 40);

extern "C" {
constinit LinkageRecord Linkage = frame::module_linkage(&crash);
}

// The real machine of the Windows build. A module's imports of the functions
// that end the process lead here once it is attached: ExitProcess, exit,
// _exit and _Exit go to the host's exit handler, which ends only the module
// call; abort is a fault of the call, as SIGABRT is in the Linux build.
#include "host/machine_link.h"

#include <atomic>

#include "host/call_guard.h"
#include "host/import_patch_win32.h"
#include "platform/windows_api.h"

namespace host::machine {
namespace {

std::atomic<void (*)(const char*, unsigned)> exit_handler{nullptr};

// What the entries held before they were patched, for a call made outside
// any module call (the module's own start or end).
std::atomic<void*> real_exit_process{nullptr};
std::atomic<void*> real_exit{nullptr};
std::atomic<void*> real_underscore_exit{nullptr};
std::atomic<void*> real_capital_exit{nullptr};
std::atomic<void*> real_abort{nullptr};

using ExitProcessFunction = void(WINAPI*)(UINT);
using ExitFunction = void(__cdecl*)(int);
using AbortFunction = void(__cdecl*)();

void hand_over(const char* function, unsigned code) {
    if (auto handler = exit_handler.load(); handler != nullptr && inside_guarded_call()) handler(function, code);
}

[[noreturn]] void WINAPI exit_process_import(UINT code) {
    hand_over("ExitProcess", code);
    if (auto real = reinterpret_cast<ExitProcessFunction>(real_exit_process.load())) real(code);
    TerminateProcess(GetCurrentProcess(), code);
    for (;;) Sleep(INFINITE);
}

template <std::atomic<void*>& real>
[[noreturn]] void __cdecl exit_import_of(const char* function, int code) {
    hand_over(function, static_cast<unsigned>(code));
    if (auto function_pointer = reinterpret_cast<ExitFunction>(real.load())) function_pointer(code);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    for (;;) Sleep(INFINITE);
}

[[noreturn]] void __cdecl exit_import(int code) { exit_import_of<real_exit>("exit", code); }
[[noreturn]] void __cdecl underscore_exit_import(int code) { exit_import_of<real_underscore_exit>("_exit", code); }
[[noreturn]] void __cdecl capital_exit_import(int code) { exit_import_of<real_capital_exit>("_Exit", code); }

[[noreturn]] void __cdecl abort_import() {
    if (inside_guarded_call()) {
        ProcessorFault fault;
        fault.kind = FaultKind::abort;
        fault.instruction = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
        fault_guarded_call(fault);
    }
    if (auto real = reinterpret_cast<AbortFunction>(real_abort.load())) real();
    TerminateProcess(GetCurrentProcess(), 3);
    for (;;) Sleep(INFINITE);
}

void patch(HMODULE module, const char* library, const char* function, void* replacement, std::atomic<void*>& real) {
    void* original = nullptr;
    if (patch_imports(module, library, function, replacement, &original) > 0 && original != nullptr) {
        void* none = nullptr;
        real.compare_exchange_strong(none, original);
    }
}

}  // namespace

std::uint64_t clock_ns() { return 0; }

void set_clock_ns(std::uint64_t) {}

void on_process_exit(void (*handler)(const char* function, unsigned code)) { exit_handler.store(handler); }

void attach_module(void* module_handle) {
    auto module = static_cast<HMODULE>(module_handle);
    if (module == nullptr) return;
    patch(module, "kernel32", "ExitProcess", reinterpret_cast<void*>(exit_process_import), real_exit_process);
    // The C runtime a module imports: the old one, or the universal one.
    for (const char* runtime : {"msvcrt", "ucrtbase", "api-ms-win-crt-runtime-l1-1-0"}) {
        patch(module, runtime, "exit", reinterpret_cast<void*>(exit_import), real_exit);
        patch(module, runtime, "_exit", reinterpret_cast<void*>(underscore_exit_import), real_underscore_exit);
        patch(module, runtime, "_Exit", reinterpret_cast<void*>(capital_exit_import), real_capital_exit);
        patch(module, runtime, "abort", reinterpret_cast<void*>(abort_import), real_abort);
    }
}

bool messages_may_be_waiting() { return true; }

}  // namespace host::machine

// The machine of the Windows build. A module's imports of the functions
// that end the process lead here once it is attached: ExitProcess, exit,
// _exit and _Exit go to the host's exit handler, which ends only the module
// call; abort is a fault of the call, as SIGABRT is in the Linux build.
// For a script on the simulated machine its imports of the simulated
// functions are pointed at the simulated layer the host carries, and back at
// the real ones when a script on the real machine follows.
#include "host/machine_link.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "host/call_guard.h"
#include "host/import_patch_win32.h"
#include "platform/sim/machine/exported_functions.h"
#include "platform/sim/machine/machine.h"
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

// A module attached to the machine link, known by its handle and its file:
// a handle whose file is another's (or none) belongs to a module freed since.
struct AttachedModule {
    HMODULE handle;
    std::string path;

    static std::string path_of(HMODULE handle) {
        char path[MAX_PATH + 1] = {};
        const DWORD length = GetModuleFileNameA(handle, path, sizeof path);
        return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
    }
    bool loaded() const { return !path.empty() && path_of(handle) == path; }
};

// An import table entry that leads to the simulated layer, with what it held
// before: the real function (or the machine link's exit import).
struct BoundImport {
    HMODULE module;
    const char* library;
    const char* function;
    void* before;
};

// Only the panel thread loads modules and chooses the machine.
class SimulatedMachineBinding {
public:
    void attach(HMODULE module) {
        std::erase_if(modules_, [&](const AttachedModule& attached) {
            return attached.handle == module || !attached.loaded();
        });
        std::erase_if(bound_, [&](const BoundImport& bound) { return bound.module == module; });
        modules_.push_back({module, AttachedModule::path_of(module)});
        if (simulated_) bind(module);
    }

    void choose(bool simulated) {
        if (simulated == simulated_) return;
        simulated_ = simulated;
        if (simulated) {
            for (const AttachedModule& module : modules_)
                if (module.loaded()) bind(module.handle);
        } else {
            unbind_all();
        }
    }

    bool simulated() const { return simulated_; }

private:
    void bind(HMODULE module) {
        winsim::Machine::instance().adopt_module(module);
        for (const winsim::ExportedFunction& simulated : winsim::exported_functions()) {
            void* before = nullptr;
            if (patch_imports(module, simulated.library, simulated.function, simulated.address, &before) > 0 &&
                before != nullptr && before != simulated.address)
                bound_.push_back({module, simulated.library, simulated.function, before});
        }
    }

    // A module freed since it was bound has no table left to mend.
    void unbind_all() {
        for (const BoundImport& bound : bound_) {
            const bool loaded = std::any_of(modules_.begin(), modules_.end(), [&](const AttachedModule& attached) {
                return attached.handle == bound.module && attached.loaded();
            });
            void* ignored = nullptr;
            if (loaded) patch_imports(bound.module, bound.library, bound.function, bound.before, &ignored);
        }
        bound_.clear();
    }

    bool simulated_ = false;
    std::vector<AttachedModule> modules_;
    std::vector<BoundImport> bound_;
};

SimulatedMachineBinding& binding() {
    static SimulatedMachineBinding instance;
    return instance;
}

}  // namespace

std::uint64_t clock_ns() { return winsim::Machine::instance().clock_ns(); }

// The simulated clock moves on both machines; on the real one nothing reads it.
void set_clock_ns(std::uint64_t now) { winsim::Machine::instance().set_clock_ns(now); }

// The simulated ExitProcess and exit, which a script on the simulated
// machine binds, hand over to the same handler.
void on_process_exit(void (*handler)(const char* function, unsigned code)) {
    exit_handler.store(handler);
    winsim::Machine::instance().set_exit_handler(handler);
}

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
    binding().attach(module);
}

bool messages_may_be_waiting() { return true; }

void use_simulated_machine(bool simulated) { binding().choose(simulated); }

bool simulated_machine() { return binding().simulated(); }

}  // namespace host::machine

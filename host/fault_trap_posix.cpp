// The fault trap of the Linux build: signal handlers on an alternate stack.
// The handler changes nothing but the interrupted context: a probe resumes
// after its copy, a module call resumes at its guard's jump; returning from
// the handler then restores the signal mask and leaves the alternate stack
// as the kernel expects.
#include "host/fault_trap.h"

#include <signal.h>
#include <stdio.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <dlfcn.h>
#include <link.h>
#include <unwind.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "host/call_guard.h"
#include "host/memory_probe.h"
#include "host/module_memory.h"
#include "host/module_threads.h"
#include "host/processor_fault.h"
#include "host/stdcall_invoke.h"

namespace host {
namespace {

constexpr int trapped_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t alternate_stack_bytes = 64 * 1024;
// A segmentation fault this close to the stack pointer is the stack running
// out: a push, a call, or a frame's locals below the last page.
constexpr std::uintptr_t stack_overflow_reach = 64 * 1024;

std::atomic<bool> installed{false};
std::once_flag install_once;
thread_local bool thread_ready = false;

// Text built without allocating, for the handler's last words.
class Message {
public:
    void add(const char* text) {
        while (*text != '\0' && length_ + 1 < sizeof text_) text_[length_++] = *text++;
        text_[length_] = '\0';
    }
    // 0x0000abcd, or with `shortest` 0xabcd.
    void add_hex(std::uintptr_t value, bool shortest = false) {
        char digits[11] = "0x";
        int length = 2;
        for (int n = 0; n < 8; ++n) {
            const unsigned digit = (value >> (28 - 4 * n)) & 0xF;
            if (shortest && digit == 0 && length == 2 && n < 7) continue;
            digits[length++] = "0123456789abcdef"[digit];
        }
        digits[length] = '\0';
        add(digits);
    }
    // Where code lies, "crash.so+0x1190", or its address outside every object.
    void add_place(std::uintptr_t address) {
        CodeObject where;
        if (find_code_object(address, where) && where.path != nullptr) {
            const char* name = std::strrchr(where.path, '/');
            add(name != nullptr ? name + 1 : where.path);
            add("+");
            add_hex(address - where.base, true);
        } else {
            add_hex(address);
        }
    }
    // What the fault was and where: "segmentation fault reading 0x00000000
    // at crash.so+0x1190".
    void add_fault(const ProcessorFault& fault) {
        add(kind_text(fault.kind));
        if (fault.kind == FaultKind::segmentation || fault.kind == FaultKind::bus_error) {
            add(" ");
            add(use_text(fault.use));
            add(" ");
            add_hex(fault.data_address);
        }
        add(" at ");
        add_place(fault.instruction);
    }
    const char* text() const { return text_; }
    void write_to_stderr() const {
        std::size_t done = 0;
        while (done < length_) {
            const ssize_t written = ::write(STDERR_FILENO, text_ + done, length_ - done);
            if (written <= 0) return;
            done += static_cast<std::size_t>(written);
        }
    }

private:
    char text_[512] = {};
    std::size_t length_ = 0;
};

ProcessorFault classify(int signal, const siginfo_t* info, const greg_t* registers) {
    ProcessorFault fault;
    fault.instruction = static_cast<std::uintptr_t>(registers[REG_EIP]);
    fault.data_address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    switch (signal) {
        case SIGSEGV:
        case SIGBUS: {
            fault.kind = signal == SIGSEGV ? FaultKind::segmentation : FaultKind::bus_error;
            const auto error = static_cast<std::uintptr_t>(registers[REG_ERR]);
            if (fault.data_address == fault.instruction || (error & 0x10) != 0) fault.use = MemoryUse::execute;
            else fault.use = (error & 0x2) != 0 ? MemoryUse::write : MemoryUse::read;
            const auto stack = static_cast<std::uintptr_t>(registers[REG_ESP]);
            const std::uintptr_t distance =
                fault.data_address > stack ? fault.data_address - stack : stack - fault.data_address;
            if (signal == SIGSEGV && fault.use != MemoryUse::execute && distance <= stack_overflow_reach) {
                fault.kind = FaultKind::stack_overflow;
                fault.use = MemoryUse::unknown;
            }
            // A call that went nowhere pushed its return address first.
            if (fault.use == MemoryUse::execute && fault.kind == FaultKind::segmentation)
                fault.return_address = *reinterpret_cast<const std::uint32_t*>(stack);
            break;
        }
        case SIGILL:
            fault.kind = is_lost_registers_instruction(fault.instruction) ? FaultKind::registers_lost
                                                                           : FaultKind::illegal_instruction;
            break;
        case SIGFPE:
            fault.kind = info->si_code == FPE_INTDIV   ? FaultKind::division_by_zero
                         : info->si_code == FPE_INTOVF ? FaultKind::integer_overflow
                                                       : FaultKind::floating_point;
            break;
        case SIGABRT: fault.kind = FaultKind::abort; break;
    }
    return fault;
}

// A fault of the host itself: said on standard error after what standard
// output holds, then the signal's own ending (a core dump, exit 128 + signal).
void end_loudly(int signal, const siginfo_t* info, const ProcessorFault& fault) {
    if (ftrylockfile(stdout) == 0) {
        fflush_unlocked(stdout);
        funlockfile(stdout);
    }
    Message message;
    message.add("panel-host: ");
    message.add_fault(fault);
    message.add(", outside any module call: a fault of the host itself\n");
    message.write_to_stderr();
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // A fault raised by an instruction comes again when the handler returns;
    // a signal sent by a call (abort, kill) is sent again.
    if (info->si_code <= 0) raise(signal);
}

// Where a module's function that the loader called returns to, found by
// unwinding from the fault: the first frame outside the module after the
// module's own frames (ld.so running a constructor, the C runtime's
// __cxa_finalize running a destructor), with the stack pointer after the
// return and the callee-saved registers as that frame keeps them.
struct LoaderReturn {
    const char* module_path = nullptr;
    bool module_frames_seen = false;
    bool found = false;
    _Unwind_Ptr instruction = 0;
    _Unwind_Word stack = 0;
    _Unwind_Word ebx = 0, esi = 0, edi = 0, ebp = 0;
};

bool in_module(_Unwind_Ptr address, const char* module_path) {
    CodeObject where;
    return find_code_object(address, where) && where.path != nullptr && std::strcmp(where.path, module_path) == 0;
}

_Unwind_Reason_Code find_loader_return(_Unwind_Context* context, void* data) {
    auto& found = *static_cast<LoaderReturn*>(data);
    int before_instruction = 0;
    const _Unwind_Ptr instruction = _Unwind_GetIPInfo(context, &before_instruction);
    if (instruction == 0) return _URC_END_OF_STACK;
    // A return address is looked up inside the call that made it.
    if (in_module(before_instruction != 0 ? instruction : instruction - 1, found.module_path)) {
        found.module_frames_seen = true;
        return _URC_NO_REASON;
    }
    // The handler's frames, the signal's, a library the module called.
    if (!found.module_frames_seen) return _URC_NO_REASON;
    found.found = true;
    found.instruction = instruction;
    // The unwinder's CFA here is that of the frame it came from, the
    // module's outermost: the stack pointer once that frame has returned.
    found.stack = _Unwind_GetCFA(context);
    // DWARF's numbers of the i386 registers.
    found.ebx = _Unwind_GetGR(context, 3);
    found.ebp = _Unwind_GetGR(context, 5);
    found.esi = _Unwind_GetGR(context, 6);
    found.edi = _Unwind_GetGR(context, 7);
    return _URC_END_OF_STACK;
}

// A fault of the module's code that the loader runs: the module's function
// returns to its caller outside the module, as if it had finished, so that
// the loader ends its work and lets go of its lock. False when its frames
// cannot be unwound (code without unwind tables).
bool return_to_loader(const CallGuard& guard, greg_t* registers) {
    LoaderReturn found;
    found.module_path = guard.loader_module;
    _Unwind_Backtrace(find_loader_return, &found);
    if (!found.found) return false;
    registers[REG_EIP] = static_cast<greg_t>(found.instruction);
    registers[REG_ESP] = static_cast<greg_t>(found.stack);
    registers[REG_EBX] = static_cast<greg_t>(found.ebx);
    registers[REG_ESI] = static_cast<greg_t>(found.esi);
    registers[REG_EDI] = static_cast<greg_t>(found.edi);
    registers[REG_EBP] = static_cast<greg_t>(found.ebp);
    registers[REG_EAX] = 0;
    registers[REG_EFL] &= ~static_cast<greg_t>(0x400);
    return true;
}

}  // namespace
}  // namespace host

// Ends the calling thread alone, with no unwinding (exit, not exit_group):
// where the trap resumes a module's own thread that faulted.
asm(R"(
    .text
host_end_module_thread:
    movl $1, %eax
    xorl %ebx, %ebx
    int $0x80
    hlt
)");
extern "C" void host_end_module_thread() asm("host_end_module_thread");

namespace host {
namespace {

// A fault outside any module call, in a thread that never made one, in the
// code of a gauge module: a thread the module started. It is recorded for
// the module's panel and the thread ends; the process goes on.
bool end_module_thread(int signal, const ProcessorFault& fault, greg_t* registers) {
    if (call_guard_detail::thread_ready || signal == SIGABRT) return false;
    CodeObject where;
    if (!find_code_object(fault.instruction, where) || !is_gauge_module(where.base)) return false;
    Message message;
    message.add_fault(fault);
    record_module_thread_fault(message.text());
    registers[REG_EIP] = static_cast<greg_t>(reinterpret_cast<std::uintptr_t>(&host_end_module_thread));
    registers[REG_EFL] &= ~static_cast<greg_t>(0x400);
    return true;
}

void on_fault(int signal, siginfo_t* info, void* context) {
    auto* registers = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    const auto instruction = static_cast<std::uintptr_t>(registers[REG_EIP]);
    if (signal == SIGSEGV || signal == SIGBUS) {
        if (const std::uintptr_t resume = probe_resume_address(instruction)) {
            registers[REG_EIP] = static_cast<greg_t>(resume);
            registers[REG_EAX] = 1;
            registers[REG_EDX] = static_cast<greg_t>(reinterpret_cast<std::uintptr_t>(info->si_addr));
            return;
        }
    }
    const ProcessorFault fault = classify(signal, info, registers);
    CallGuard* guard = innermost_call_guard();
    if (guard == nullptr) {
        if (!end_module_thread(signal, fault, registers)) end_loudly(signal, info, fault);
        return;
    }
    if (guard->in_loader) {
        // The first fault is the one to report; a later one, in another
        // destructor, ends that one too. abort() raises its signal again
        // when the handler returns: that call ends at its guard.
        if (!guard->faulted) {
            guard->fault = fault;
            guard->faulted = true;
            Message place;
            place.add_place(fault.instruction);
            const std::size_t length =
                std::min<std::size_t>(std::strlen(place.text()), CallGuard::loader_fault_place_size - 1);
            std::memcpy(guard->loader_fault_place, place.text(), length);
            guard->loader_fault_place[length] = '\0';
        }
        if (signal != SIGABRT && return_to_loader(*guard, registers)) return;
    } else {
        guard->fault = fault;
        guard->faulted = true;
    }
    const Resumption resumption = resumption_for(*guard);
    registers[REG_EIP] = static_cast<greg_t>(resumption.instruction);
    registers[REG_ESP] = static_cast<greg_t>(resumption.stack);
    registers[REG_EFL] &= ~static_cast<greg_t>(0x400);  // the direction flag, as a call expects it
}

struct sigaction trap_action() {
    struct sigaction action = {};
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : trapped_signals) sigaddset(&action.sa_mask, signal);
    return action;
}

void install() {
    const struct sigaction action = trap_action();
    for (int signal : trapped_signals) sigaction(signal, &action, nullptr);
}

bool is_trapped(int signal) {
    for (int trapped : trapped_signals)
        if (trapped == signal) return true;
    return false;
}

std::atomic<TrapReplacementReport> replacement_report{nullptr};

void report_replacement(int signal, void (*handler)(int), bool with_action) {
    const TrapReplacementReport report = replacement_report.load();
    if (report == nullptr) return;
    const char* name = sigabbrev_np(signal);
    const char* to = with_action || (handler != SIG_DFL && handler != SIG_IGN) ? "a handler of its own"
                     : handler == SIG_DFL                                       ? "SIG_DFL"
                                                                                : "SIG_IGN";
    report(std::string("the module set the handler of SIG") + (name != nullptr ? name : "?") + " to " + to +
           "; the host keeps its own fault handler");
}

// What a module's sigaction and signal calls come to: the trap's signals
// keep the trap's handler, any other is the module's to set.
int module_sigaction(int signal, const struct sigaction* action, struct sigaction* old) {
    if (!is_trapped(signal) || action == nullptr) return sigaction(signal, action, old);
    if (old != nullptr && sigaction(signal, nullptr, old) != 0) return -1;
    const bool with_action = (action->sa_flags & SA_SIGINFO) != 0;
    report_replacement(signal, with_action ? nullptr : action->sa_handler, with_action);
    return 0;
}

using SignalHandler = void (*)(int);

SignalHandler module_signal(int signal, SignalHandler handler) {
    if (!is_trapped(signal)) return ::signal(signal, handler);
    report_replacement(signal, handler, false);
    return SIG_DFL;
}

// Points each relocation of the shared object's imports of `function` (its
// PLT and GOT entries) at `replacement`.
void patch_imports(void* library, const char* function, void* replacement) {
    link_map* map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_ld == nullptr) return;
    const auto base = static_cast<std::uintptr_t>(map->l_addr);
    // The loader has made these absolute; an unrelocated one is an offset.
    const auto absolute = [base](ElfW(Addr) pointer) {
        return static_cast<std::uintptr_t>(pointer) >= base ? static_cast<std::uintptr_t>(pointer)
                                                            : base + static_cast<std::uintptr_t>(pointer);
    };
    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    struct Table {
        const ElfW(Rel)* entries = nullptr;
        std::size_t bytes = 0;
    } tables[2];
    for (const ElfW(Dyn)* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry) {
        switch (entry->d_tag) {
            case DT_SYMTAB: symbols = reinterpret_cast<const ElfW(Sym)*>(absolute(entry->d_un.d_ptr)); break;
            case DT_STRTAB: names = reinterpret_cast<const char*>(absolute(entry->d_un.d_ptr)); break;
            case DT_JMPREL: tables[0].entries = reinterpret_cast<const ElfW(Rel)*>(absolute(entry->d_un.d_ptr)); break;
            case DT_PLTRELSZ: tables[0].bytes = entry->d_un.d_val; break;
            case DT_REL: tables[1].entries = reinterpret_cast<const ElfW(Rel)*>(absolute(entry->d_un.d_ptr)); break;
            case DT_RELSZ: tables[1].bytes = entry->d_un.d_val; break;
        }
    }
    if (symbols == nullptr || names == nullptr) return;
    const long page = sysconf(_SC_PAGESIZE);
    for (const Table& table : tables) {
        if (table.entries == nullptr) continue;
        for (std::size_t n = 0; n < table.bytes / sizeof(ElfW(Rel)); ++n) {
            const ElfW(Rel)& relocation = table.entries[n];
            const unsigned type = ELF32_R_TYPE(relocation.r_info);
            if (type != R_386_JMP_SLOT && type != R_386_GLOB_DAT) continue;
            if (std::strcmp(names + symbols[ELF32_R_SYM(relocation.r_info)].st_name, function) != 0) continue;
            auto* slot = reinterpret_cast<void**>(base + relocation.r_offset);
            // A slot made read-only after relocation is opened for the write.
            const auto address = reinterpret_cast<std::uintptr_t>(slot);
            const bool read_only =
                MemoryMap::of_process().access(static_cast<Address>(address), sizeof *slot) != MemoryAccess::read_write;
            void* start = reinterpret_cast<void*>(address & ~static_cast<std::uintptr_t>(page - 1));
            if (read_only && mprotect(start, static_cast<std::size_t>(page), PROT_READ | PROT_WRITE) != 0) continue;
            *slot = replacement;
            if (read_only) mprotect(start, static_cast<std::size_t>(page), PROT_READ);
        }
    }
}

void ready_this_thread() {
    stack_t current = {};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 &&
        current.ss_size >= alternate_stack_bytes) {
        thread_ready = true;  // the thread has one already
        return;
    }
    void* memory = mmap(nullptr, alternate_stack_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;  // tried again at the next call
    stack_t stack = {};
    stack.ss_sp = memory;
    stack.ss_size = alternate_stack_bytes;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, alternate_stack_bytes);
        return;
    }
    // The stack stays with the thread for its life.
    thread_ready = true;
}

}  // namespace

void on_trap_replacement(TrapReplacementReport report) { replacement_report.store(report); }

void keep_fault_trap_in(void* library) {
    if (library == nullptr) return;
    const auto signal_replacement = reinterpret_cast<void*>(&module_signal);
    patch_imports(library, "sigaction", reinterpret_cast<void*>(&module_sigaction));
    for (const char* function : {"signal", "sysv_signal", "__sysv_signal", "bsd_signal", "sigset"})
        patch_imports(library, function, signal_replacement);
}

std::string reassert_fault_trap() {
    if (!installed.load(std::memory_order_acquire)) return {};
    std::string replaced;
    const struct sigaction action = trap_action();
    for (int signal : trapped_signals) {
        struct sigaction current = {};
        if (sigaction(signal, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == on_fault) continue;
        sigaction(signal, &action, nullptr);
        const char* name = sigabbrev_np(signal);
        replaced += std::string(replaced.empty() ? "the handler of SIG" : ", SIG") + (name != nullptr ? name : "?");
    }
    return replaced;
}

void ensure_fault_trap() {
    if (!installed.load(std::memory_order_acquire)) {
        std::call_once(install_once, [] {
            install();
            installed.store(true, std::memory_order_release);
        });
    }
    if (!thread_ready) ready_this_thread();
}

}  // namespace host

// The fault trap of the Windows build: a vectored exception handler, called
// before any frame's handler, and an unhandled-exception filter as the last
// line. Either changes nothing but the context it was given and continues
// execution there: a probe resumes after its copy, a module call resumes at
// its guard's jump. A fault of the host itself is said on standard error
// and ends the process with the exception's code; no debugger is started.
#include "host/fault_trap.h"

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

#include "host/call_guard.h"
#include "host/import_patch_win32.h"
#include "host/memory_probe.h"
#include "host/module_threads.h"
#include "host/stdcall_invoke.h"
#include "platform/windows_api.h"

namespace host {
namespace {

// A segmentation fault this close to the stack pointer is the stack running
// out past its guard page.
constexpr std::uintptr_t stack_overflow_reach = 64 * 1024;

INIT_ONCE install_once = INIT_ONCE_STATIC_INIT;
volatile LONG installed = 0;
wchar_t windows_folder[MAX_PATH] = {};
std::size_t windows_folder_length = 0;

bool is_processor_fault(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
        case EXCEPTION_IN_PAGE_ERROR:
        case EXCEPTION_DATATYPE_MISALIGNMENT:
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        case EXCEPTION_STACK_OVERFLOW:
        case EXCEPTION_ILLEGAL_INSTRUCTION:
        case EXCEPTION_PRIV_INSTRUCTION:
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
        case EXCEPTION_INT_OVERFLOW:
        case EXCEPTION_FLT_DENORMAL_OPERAND:
        case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        case EXCEPTION_FLT_INEXACT_RESULT:
        case EXCEPTION_FLT_INVALID_OPERATION:
        case EXCEPTION_FLT_OVERFLOW:
        case EXCEPTION_FLT_STACK_CHECK:
        case EXCEPTION_FLT_UNDERFLOW: return true;
    }
    return false;
}

ProcessorFault classify(const EXCEPTION_RECORD& record, const CONTEXT& context) {
    ProcessorFault fault;
    fault.instruction = context.Eip;
    switch (record.ExceptionCode) {
        case EXCEPTION_ACCESS_VIOLATION:
        case EXCEPTION_IN_PAGE_ERROR: {
            fault.kind = record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION ? FaultKind::segmentation
                                                                              : FaultKind::bus_error;
            if (record.NumberParameters >= 2) {
                const ULONG_PTR use = record.ExceptionInformation[0];
                fault.use = use == 0 ? MemoryUse::read : use == 1 ? MemoryUse::write : MemoryUse::execute;
                fault.data_address = record.ExceptionInformation[1];
            }
            if (fault.data_address == fault.instruction) fault.use = MemoryUse::execute;
            const std::uintptr_t stack = context.Esp;
            const std::uintptr_t distance =
                fault.data_address > stack ? fault.data_address - stack : stack - fault.data_address;
            if (fault.use != MemoryUse::execute && distance <= stack_overflow_reach) {
                fault.kind = FaultKind::stack_overflow;
                fault.use = MemoryUse::unknown;
            }
            if (fault.use == MemoryUse::execute) {
                std::uint32_t word = 0;
                if (probe_copy(&word, reinterpret_cast<const void*>(stack), sizeof word)) fault.return_address = word;
            }
            break;
        }
        case EXCEPTION_DATATYPE_MISALIGNMENT: fault.kind = FaultKind::bus_error; break;
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: fault.kind = FaultKind::segmentation; break;
        case EXCEPTION_STACK_OVERFLOW: fault.kind = FaultKind::stack_overflow; break;
        case EXCEPTION_ILLEGAL_INSTRUCTION:
        case EXCEPTION_PRIV_INSTRUCTION:
            fault.kind = is_lost_registers_instruction(fault.instruction) ? FaultKind::registers_lost
                                                                           : FaultKind::illegal_instruction;
            break;
        case EXCEPTION_INT_DIVIDE_BY_ZERO: fault.kind = FaultKind::division_by_zero; break;
        case EXCEPTION_INT_OVERFLOW: fault.kind = FaultKind::integer_overflow; break;
        default: fault.kind = FaultKind::floating_point; break;
    }
    return fault;
}

bool resume_probe(const EXCEPTION_RECORD& record, CONTEXT& context) {
    if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION && record.ExceptionCode != EXCEPTION_IN_PAGE_ERROR)
        return false;
    const std::uintptr_t resume = probe_resume_address(context.Eip);
    if (resume == 0) return false;
    context.Eip = static_cast<DWORD>(resume);
    context.Eax = 1;
    context.Edx = record.NumberParameters >= 2 ? static_cast<DWORD>(record.ExceptionInformation[1]) : 0;
    return true;
}

void resume_at_guard(CallGuard& guard, const ProcessorFault& fault, CONTEXT& context) {
    guard.fault = fault;
    guard.faulted = true;
    const Resumption resumption = resumption_for(guard);
    context.Eip = static_cast<DWORD>(resumption.instruction);
    context.Esp = static_cast<DWORD>(resumption.stack);
    context.EFlags &= ~static_cast<DWORD>(0x400);  // the direction flag, as a call expects it
}

// Code of a system library (Windows' own, or Wine's), which may catch a
// fault it caused itself, as lstrlenA does with a bad pointer.
bool in_system_library(std::uintptr_t address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(address), &module) ||
        module == nullptr || module == GetModuleHandleW(nullptr))
        return false;
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return windows_folder_length > 0 && length > windows_folder_length &&
           _wcsnicmp(path, windows_folder, windows_folder_length) == 0 && path[windows_folder_length] == L'\\';
}

// Where the trap resumes a module's own thread that faulted: it ends there.
void WINAPI end_this_thread() { ExitThread(3); }

// A fault outside any module call, in a thread that never made one, in the
// code of a gauge module: a thread the module started. It is recorded for
// the module's panel and the thread ends; the process goes on.
bool end_module_thread(const EXCEPTION_RECORD& record, CONTEXT& context) {
    if (call_guard_detail::thread_ready) return false;
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(context.Eip)), &module) ||
        !is_gauge_module(reinterpret_cast<std::uintptr_t>(module)))
        return false;
    record_module_thread_fault(describe(classify(record, context)).c_str());
    context.Eip = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(&end_this_thread));
    context.Esp = (context.Esp & ~static_cast<DWORD>(15)) - 4;
    context.EFlags &= ~static_cast<DWORD>(0x400);
    return true;
}

LONG CALLBACK first_look(EXCEPTION_POINTERS* pointers) {
    EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    CONTEXT& context = *pointers->ContextRecord;
    if (!is_processor_fault(record.ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
    if (resume_probe(record, context)) return EXCEPTION_CONTINUE_EXECUTION;
    CallGuard* guard = innermost_call_guard();
    if (guard == nullptr)
        return end_module_thread(record, context) ? EXCEPTION_CONTINUE_EXECUTION : EXCEPTION_CONTINUE_SEARCH;
    if (guard->in_loader) {
        // The first fault of the module's own code is the one to report;
        // the loader's handler ends its DllMain (last_line takes it when
        // no handler does).
        if (!guard->faulted && !in_system_library(context.Eip)) {
            guard->fault = classify(record, context);
            guard->faulted = true;
            const std::string place = code_location(context.Eip);
            std::snprintf(guard->loader_fault_place, CallGuard::loader_fault_place_size, "%s", place.c_str());
        }
        return EXCEPTION_CONTINUE_SEARCH;
    }
    // With the stack used up there is no room for the library's handlers.
    if (record.ExceptionCode != EXCEPTION_STACK_OVERFLOW && in_system_library(context.Eip))
        return EXCEPTION_CONTINUE_SEARCH;
    resume_at_guard(*guard, classify(record, context), context);
    return EXCEPTION_CONTINUE_EXECUTION;
}

void write_to_stderr(const std::string& text) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (error != nullptr && error != INVALID_HANDLE_VALUE)
        WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

LONG WINAPI last_line(EXCEPTION_POINTERS* pointers) {
    EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    CONTEXT& context = *pointers->ContextRecord;
    const bool processor_fault = is_processor_fault(record.ExceptionCode);
    if (processor_fault) {
        if (resume_probe(record, context)) return EXCEPTION_CONTINUE_EXECUTION;
        // A fault in a system library that called into nothing that took it.
        if (CallGuard* guard = innermost_call_guard()) {
            resume_at_guard(*guard, guard->in_loader && guard->faulted ? guard->fault : classify(record, context),
                            context);
            return EXCEPTION_CONTINUE_EXECUTION;
        }
    }
    std::fflush(stdout);
    std::string message = "panel-host: ";
    if (processor_fault) {
        message += describe(classify(record, context));
    } else {
        char code[48];
        std::snprintf(code, sizeof code, "exception 0x%08lx at ", static_cast<unsigned long>(record.ExceptionCode));
        message += code + code_location(context.Eip);
    }
    message += ", outside any module call: a fault of the host itself\n";
    write_to_stderr(message);
    std::fflush(stderr);
    return EXCEPTION_EXECUTE_HANDLER;  // the process ends with the exception's code
}

BOOL CALLBACK install(PINIT_ONCE, PVOID, PVOID*) {
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    const UINT length = GetWindowsDirectoryW(windows_folder, MAX_PATH);
    windows_folder_length = length > 0 && length < MAX_PATH ? length : 0;
    while (windows_folder_length > 0 && windows_folder[windows_folder_length - 1] == L'\\') --windows_folder_length;
    AddVectoredExceptionHandler(1, first_look);
    SetUnhandledExceptionFilter(last_line);
    InterlockedExchange(&installed, 1);
    return TRUE;
}

// What a module's SetUnhandledExceptionFilter calls come to: the host's
// filter stays, the module is told there was none before it.
TrapReplacementReport replacement_report = nullptr;

LPTOP_LEVEL_EXCEPTION_FILTER WINAPI module_set_filter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
    if (replacement_report != nullptr)
        replacement_report(std::string("the module set the unhandled-exception filter to ") +
                           (filter == nullptr ? "none" : "a filter of its own") +
                           "; the host keeps its own fault handler");
    return nullptr;
}

}  // namespace

void on_trap_replacement(TrapReplacementReport report) { replacement_report = report; }

void keep_fault_trap_in(void* library) {
    if (library == nullptr) return;
    void* original = nullptr;
    patch_imports(static_cast<HMODULE>(library), "kernel32", "SetUnhandledExceptionFilter",
                  reinterpret_cast<void*>(&module_set_filter), &original);
}

std::string reassert_fault_trap() {
    if (installed == 0) return {};
    // Setting the filter is how it is read: the host's goes back at once.
    if (SetUnhandledExceptionFilter(last_line) == last_line) return {};
    return "the unhandled-exception filter";
}

void ensure_fault_trap() {
    if (installed != 0) return;
    InitOnceExecuteOnce(&install_once, install, nullptr, nullptr);
}

}  // namespace host

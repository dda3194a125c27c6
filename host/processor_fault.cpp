#include "host/processor_fault.h"

#include <cstdio>
#include <optional>

#include "host/guarded_buffers.h"

#if defined(_WIN32)
#include "platform/windows_api.h"
#else
#include <dlfcn.h>
#endif

namespace host {
namespace {

std::string hex(std::uintptr_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
    return text;
}

std::string file_name_of(std::string path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

const char* kind_text(FaultKind kind) {
    switch (kind) {
        case FaultKind::segmentation: return "segmentation fault";
        case FaultKind::bus_error: return "bus error";
        case FaultKind::stack_overflow: return "stack overflow";
        case FaultKind::illegal_instruction: return "illegal instruction";
        case FaultKind::division_by_zero: return "division by zero";
        case FaultKind::integer_overflow: return "integer overflow in a division";
        case FaultKind::floating_point: return "floating-point exception";
        case FaultKind::abort: return "abort() called";
        case FaultKind::registers_lost: return "callee-saved registers lost";
    }
    return "processor fault";
}

const char* use_text(MemoryUse use) {
    switch (use) {
        case MemoryUse::read: return "reading";
        case MemoryUse::write: return "writing";
        case MemoryUse::execute: return "executing";
        case MemoryUse::unknown: break;
    }
    return "";
}

std::string code_location(std::uintptr_t address) {
#if defined(_WIN32)
    HMODULE module = nullptr;
    if (address != 0 &&
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(address), &module) &&
        module != nullptr) {
        char path[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameA(module, path, sizeof path);
        if (length > 0 && length < sizeof path) {
            char offset[24];
            std::snprintf(offset, sizeof offset, "+0x%lx",
                          static_cast<unsigned long>(address - reinterpret_cast<std::uintptr_t>(module)));
            return file_name_of(path) + offset;
        }
    }
#else
    Dl_info info{};
    if (address != 0 && dladdr(reinterpret_cast<void*>(address), &info) != 0 && info.dli_fname != nullptr &&
        info.dli_fname[0] != '\0') {
        char offset[24];
        std::snprintf(offset, sizeof offset, "+0x%lx",
                      static_cast<unsigned long>(address - reinterpret_cast<std::uintptr_t>(info.dli_fbase)));
        return file_name_of(info.dli_fname) + offset;
    }
#endif
    return hex(address);
}

std::string describe(const ProcessorFault& fault) { return describe(fault, code_location(fault.instruction)); }

std::string describe(const ProcessorFault& fault, const std::string& instruction_place) {
    std::string text = kind_text(fault.kind);
    switch (fault.kind) {
        case FaultKind::segmentation:
        case FaultKind::bus_error: {
            if (fault.use != MemoryUse::unknown) {
                text += ' ';
                text += use_text(fault.use);
            }
            text += ' ';
            text += hex(fault.data_address);
            if (std::optional<std::string> buffer =
                    describe_address(reinterpret_cast<const void*>(fault.data_address))) {
                text += " (";
                text += *buffer;
                text += ")";
            }
            if (fault.use == MemoryUse::execute) {
                // The jump went nowhere; where it came from is what helps.
                if (fault.return_address != 0) {
                    text += ", called from ";
                    text += code_location(fault.return_address);
                }
                return text;
            }
            break;
        }
        case FaultKind::abort:
            return text;
        case FaultKind::registers_lost:
            return "the callee kept none of ebx, esi, edi and ebp, which a stdcall function must preserve";
        default: break;
    }
    text += " at ";
    text += instruction_place;
    return text;
}

}  // namespace host

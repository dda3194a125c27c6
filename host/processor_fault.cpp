#include "host/processor_fault.h"

#include <cstdio>
#include <optional>

#include "host/guarded_buffers.h"

#if defined(_WIN32)
#include "platform/windows_api.h"
// K32GetMappedFileNameA, which kernel32 exports.
#include <psapi.h>
#else
#include <errno.h>
#include <link.h>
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

#if !defined(_WIN32)
bool find_code_object(std::uintptr_t address, CodeObject& found) {
    struct Search {
        std::uintptr_t address;
        CodeObject* found;
        bool hit;
    } search{address, &found, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& search = *static_cast<Search*>(data);
            std::uintptr_t lowest = UINTPTR_MAX;
            bool inside = false;
            for (ElfW(Half) n = 0; n < info->dlpi_phnum; ++n) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[n];
                if (segment.p_type != PT_LOAD) continue;
                const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                if (segment.p_vaddr < lowest) lowest = segment.p_vaddr;
                if (search.address >= start && search.address - start < segment.p_memsz) inside = true;
            }
            if (!inside) return 0;
            // As dladdr gives it: where the object's first page was mapped.
            search.found->base = info->dlpi_addr + (lowest & ~static_cast<std::uintptr_t>(0xFFF));
            search.found->path = info->dlpi_name != nullptr && info->dlpi_name[0] != '\0' ? info->dlpi_name
                                                                                          : program_invocation_name;
            search.hit = true;
            return 1;
        },
        &search);
    return search.hit;
}
#endif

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
    // The image mapping that holds the address and its file, read without
    // the loader's lock, which the loader holds while a module's DllMain
    // runs: a watcher names where a hanging DllMain is.
    MEMORY_BASIC_INFORMATION region = {};
    if (address != 0 && VirtualQuery(reinterpret_cast<LPCVOID>(address), &region, sizeof region) == sizeof region &&
        region.Type == MEM_IMAGE && region.AllocationBase != nullptr) {
        char path[MAX_PATH] = {};
        const DWORD length = K32GetMappedFileNameA(GetCurrentProcess(), region.AllocationBase, path, sizeof path);
        if (length > 0 && length < sizeof path) {
            char offset[24];
            std::snprintf(offset, sizeof offset, "+0x%lx",
                          static_cast<unsigned long>(address - reinterpret_cast<std::uintptr_t>(region.AllocationBase)));
            return file_name_of(path) + offset;
        }
    }
#else
    CodeObject object;
    if (address != 0 && find_code_object(address, object) && object.path != nullptr && object.path[0] != '\0') {
        char offset[24];
        std::snprintf(offset, sizeof offset, "+0x%lx", static_cast<unsigned long>(address - object.base));
        return file_name_of(object.path) + offset;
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

#include "host/memory_probe.h"

#include "host/call_guard.h"
#include "host/fault_trap.h"
#include "host/hex_text.h"
#include "host/host_error.h"

// host_probe_copy(to, from, bytes), cdecl, returns edx:eax: eax 0 when every
// byte was copied; else the fault trap resumes at host_probe_copy_return with
// eax 1 and edx the address at fault. esi and edi are restored either way.
asm(R"(
    .text
    .globl host_probe_copy
    .globl host_probe_copy_access
    .globl host_probe_copy_return
host_probe_copy:
    pushl %esi
    pushl %edi
    movl 12(%esp), %edi
    movl 16(%esp), %esi
    movl 20(%esp), %ecx
    cld
host_probe_copy_access:
    rep movsb
    xorl %eax, %eax
    xorl %edx, %edx
host_probe_copy_return:
    popl %edi
    popl %esi
    ret
)");

extern "C" std::uint64_t host_probe_copy(void* to, const void* from, std::size_t bytes) asm("host_probe_copy");
extern "C" const char host_probe_copy_access[] asm("host_probe_copy_access");
extern "C" const char host_probe_copy_return[] asm("host_probe_copy_return");

namespace host {

bool probe_copy(void* to, const void* from, std::size_t bytes, std::uintptr_t* failed_at) {
    if (bytes == 0) return true;
    // The trap must be ready on this thread before a probe can fault; once
    // it is, the thread's flag says so without a call.
    if (!call_guard_detail::thread_ready) [[unlikely]]
        call_guard_detail::ready_thread();
    const std::uint64_t result = host_probe_copy(to, from, bytes);
    if ((result & 0xFFFFFFFFu) == 0) return true;
    if (failed_at != nullptr) *failed_at = static_cast<std::uintptr_t>(result >> 32);
    return false;
}

namespace {

// ", of which 0x00001000 cannot be read" when the range failed past its start.
std::string failed_part(Address start, std::uintptr_t failed_at, const char* use) {
    if (failed_at == start) return {};
    return ", of which " + hex_address(static_cast<Address>(failed_at)) + " cannot be " + use;
}

}  // namespace

void read_module_memory(void* to, Address from, std::size_t bytes) {
    std::uintptr_t failed_at = 0;
    if (!probe_copy(to, pointer_to<const void>(from), bytes, &failed_at))
        throw HostError("the host cannot read " + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes") +
                        " of module memory at " + hex_address(from) + failed_part(from, failed_at, "read"));
}

void write_module_memory(Address to, const void* from, std::size_t bytes) {
    std::uintptr_t failed_at = 0;
    if (!probe_copy(pointer_to<void>(to), from, bytes, &failed_at))
        throw HostError("the host cannot write " + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes") +
                        " into module memory at " + hex_address(to) + failed_part(to, failed_at, "written") +
                        " (read-only or not there)");
}

std::uintptr_t probe_resume_address(std::uintptr_t instruction) {
    if (instruction != reinterpret_cast<std::uintptr_t>(host_probe_copy_access)) return 0;
    return reinterpret_cast<std::uintptr_t>(host_probe_copy_return);
}

}  // namespace host

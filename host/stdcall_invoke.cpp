#include "host/stdcall_invoke.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host::stdcall_detail {

static_assert(offsetof(InvokeBlock, value) == 28 && offsetof(InvokeBlock, saved_esp) == 36 &&
              offsetof(InvokeBlock, self) == 56 && offsetof(InvokeBlock, arguments_esp) == 64 &&
              offsetof(InvokeBlock, mxcsr_before) == 68 && offsetof(InvokeBlock, x87_after) == 78);

}  // namespace host::stdcall_detail

// host_invoke_thunk(InvokeBlock*), cdecl. The host's ebx, esi, edi, ebp and
// stack pointer are kept in the block, not in registers or on the stack the
// callee may damage. Before the call each callee-saved register holds the
// block's address (ebp as it is, ebx, esi and edi each xor a constant of its
// own); after it, the address is the value two of them still agree on, and
// any register that disagrees is one the callee did not preserve (all four
// agreeing, the usual case, is checked first, on its own). A callee
// that changed them all leaves the block unknown: host_invoke_thunk_lost
// raises an illegal instruction, which the fault trap reports as that.
// The MXCSR and x87 control word are kept in the block before the call;
// after it, a set direction flag, an MXCSR whose control bits differ or a
// changed control word is marked in the clobbered word (bits 4, 5 and 6)
// and put back as it was, before the host's code runs again.
asm(R"(
    .text
    .globl host_invoke_thunk
    .globl host_invoke_thunk_lost
host_invoke_thunk:
    movl 4(%esp), %eax
    movl %ebx, 40(%eax)
    movl %esi, 44(%eax)
    movl %edi, 48(%eax)
    movl %ebp, 52(%eax)
    movl %esp, 36(%eax)
    movl %eax, 56(%eax)
    subl $256, %esp
    movl 8(%eax), %ecx
    leal 0(,%ecx,4), %edx
    subl %edx, %esp
    andl $-16, %esp
    movl %esp, %edi
    movl 4(%eax), %esi
    cld
    rep movsl
    movl %esp, 64(%eax)
    stmxcsr 68(%eax)
    fnstcw 76(%eax)
    movl %eax, %ebp
    movl %eax, %ebx
    xorl $0x5A5A5A5A, %ebx
    movl %eax, %esi
    xorl $0x3C3C3C3C, %esi
    movl %eax, %edi
    xorl $0x69696969, %edi
    call *0(%eax)
    movd %eax, %xmm0
    movd %edx, %xmm1
    xorl $0x5A5A5A5A, %ebx
    xorl $0x3C3C3C3C, %esi
    xorl $0x69696969, %edi
    movl %ebp, %ecx
    cmpl %ebp, %ebx
    jne 2f
    cmpl %ebp, %esi
    jne 2f
    cmpl %ebp, %edi
    jne 2f
    cmpl %ebp, 56(%ebp)
    jne 2f
    xorl %eax, %eax
    jmp 7f
2:
    cmpl %ebp, %ebx
    je 3f
    cmpl %ebp, %esi
    je 3f
    cmpl %ebp, %edi
    je 3f
    movl %ebx, %ecx
    cmpl %ebx, %esi
    je 3f
    cmpl %ebx, %edi
    je 3f
    movl %esi, %ecx
    cmpl %esi, %edi
    je 3f
    jmp host_invoke_thunk_lost
3:
    cmpl %ecx, 56(%ecx)
    jne host_invoke_thunk_lost
    xorl %eax, %eax
    cmpl %ecx, %ebx
    je 4f
    orl $1, %eax
4:
    cmpl %ecx, %esi
    je 5f
    orl $2, %eax
5:
    cmpl %ecx, %edi
    je 6f
    orl $4, %eax
6:
    cmpl %ecx, %ebp
    je 7f
    orl $8, %eax
7:
    pushfl
    popl %edx
    testl $0x400, %edx
    jnz 10f
11:
    stmxcsr 72(%ecx)
    movl 72(%ecx), %edx
    xorl 68(%ecx), %edx
    testl $0xFFC0, %edx
    jnz 12f
13:
    fnstcw 78(%ecx)
    movw 78(%ecx), %dx
    cmpw 76(%ecx), %dx
    jne 14f
15:
    movl %eax, 60(%ecx)
    movd %xmm0, %eax
    movl %eax, 12(%ecx)
    movd %xmm1, %eax
    movl %eax, 16(%ecx)
    movl %esp, %eax
    subl 64(%ecx), %eax
    movl %eax, 20(%ecx)
    cmpl $0, 24(%ecx)
    je 8f
    fstpl 28(%ecx)
8:
    movl 36(%ecx), %esp
    movl 40(%ecx), %ebx
    movl 44(%ecx), %esi
    movl 48(%ecx), %edi
    movl 52(%ecx), %ebp
    ret
10:
    cld
    orl $0x10, %eax
    jmp 11b
12:
    ldmxcsr 68(%ecx)
    orl $0x20, %eax
    jmp 13b
14:
    fldcw 76(%ecx)
    orl $0x40, %eax
    jmp 15b
host_invoke_thunk_lost:
    ud2
)");

extern "C" const char host_invoke_thunk_lost[] asm("host_invoke_thunk_lost");

namespace host {

void push_double(double value, Word words[2]) { std::memcpy(words, &value, sizeof value); }

bool is_lost_registers_instruction(std::uintptr_t instruction) {
    return instruction == reinterpret_cast<std::uintptr_t>(host_invoke_thunk_lost);
}

std::string changed_state_text(const CallOutcome& outcome) {
    std::vector<std::string> found;
    const auto hex4 = [](Word value) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
        return std::string(text);
    };
    if ((outcome.clobbered_registers & changed_state::direction_flag) != 0)
        found.push_back("returned with the direction flag set");
    if ((outcome.clobbered_registers & changed_state::mxcsr) != 0)
        found.push_back("changed the MXCSR from " + hex4(outcome.control_words_before & 0xFFFF) + " to " +
                        hex4(outcome.control_words_after & 0xFFFF));
    if ((outcome.clobbered_registers & changed_state::x87_control) != 0)
        found.push_back("changed the x87 control word from " + hex4(outcome.control_words_before >> 16) + " to " +
                        hex4(outcome.control_words_after >> 16));
    std::string text;
    for (std::size_t n = 0; n < found.size(); ++n) text += (n == 0 ? "" : " and ") + found[n];
    return text;
}

std::string register_names(Word clobbered) {
    static const char* const names[4] = {"ebx", "esi", "edi", "ebp"};
    std::vector<std::string> found;
    for (unsigned n = 0; n < 4; ++n)
        if ((clobbered & (1u << n)) != 0) found.push_back(names[n]);
    std::string text;
    for (std::size_t n = 0; n < found.size(); ++n)
        text += (n == 0 ? "" : n + 1 == found.size() ? " and " : ", ") + found[n];
    return text;
}

}  // namespace host

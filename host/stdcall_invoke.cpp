#include "host/stdcall_invoke.h"

#include <cstring>

namespace host {
namespace {

// Laid out for the assembly below; offsets are fixed.
struct InvokeBlock {
    const void* function;    // 0
    const Word* arguments;   // 4
    Word count;              // 8
    Word eax;                // 12
    Word edx;                // 16
    Word popped;             // 20
    Word returns_double;     // 24
    double value;            // 28
} __attribute__((packed));

}  // namespace

void push_double(double value, Word words[2]) { std::memcpy(words, &value, sizeof value); }

CallOutcome invoke_stdcall(const void* function, std::span<const Word> arguments, Returns returns) {
    InvokeBlock block{};
    block.function = function;
    block.arguments = arguments.data();
    block.count = static_cast<Word>(arguments.size());
    block.returns_double = returns == Returns::double_value ? 1 : 0;
    InvokeBlock* pointer = &block;
    // ebx keeps the host's stack pointer, edi the argument block's address and
    // ebp the InvokeBlock; all three are preserved by any well-behaved callee.
    asm volatile(
        "pushl %%ebp\n\t"
        "movl %%esp, %%ebx\n\t"
        "movl 8(%%eax), %%ecx\n\t"
        "leal 0(,%%ecx,4), %%edx\n\t"
        "subl %%edx, %%esp\n\t"
        "andl $-16, %%esp\n\t"
        "movl %%esp, %%edi\n\t"
        "movl 4(%%eax), %%esi\n\t"
        "cld\n\t"
        "rep movsl\n\t"
        "movl %%eax, %%ebp\n\t"
        "movl %%esp, %%edi\n\t"
        "call *0(%%ebp)\n\t"
        "movl %%eax, 12(%%ebp)\n\t"
        "movl %%edx, 16(%%ebp)\n\t"
        "movl %%esp, %%ecx\n\t"
        "subl %%edi, %%ecx\n\t"
        "movl %%ecx, 20(%%ebp)\n\t"
        "cmpl $0, 24(%%ebp)\n\t"
        "je 1f\n\t"
        "fstpl 28(%%ebp)\n\t"
        "1:\n\t"
        "movl %%ebx, %%esp\n\t"
        "popl %%ebp\n\t"
        : "+a"(pointer)
        :
        : "ebx", "ecx", "edx", "esi", "edi", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5",
          "xmm6", "xmm7");
    CallOutcome outcome;
    outcome.eax = block.eax;
    outcome.edx = block.edx;
    outcome.value = block.value;
    outcome.popped_bytes = static_cast<int>(block.popped);
    return outcome;
}

}  // namespace host

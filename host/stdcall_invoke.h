// Calling module code with a measured stack. Every call from the host into a
// module goes through invoke_stdcall, which pushes the argument words, calls,
// and reports how many bytes the callee popped and which callee-saved
// registers it did not preserve. A stdcall callee must pop exactly its
// arguments and keep ebx, esi, edi and ebp; a module that declares a routine
// with the wrong convention or argument count, or whose code damages those
// registers, is reported instead of corrupting the host, whose stack pointer
// and registers are restored whatever the callee did.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/abi.h"

namespace host {

enum class Returns { word, double_value };

struct CallOutcome {
    Word eax = 0;
    Word edx = 0;
    double value = 0.0;    // st(0), for callees that return a double
    int popped_bytes = 0;  // how far the callee moved the stack pointer on return
    // Callee-saved registers and processor state the callee returned
    // changed: bit 0 ebx, 1 esi, 2 edi, 3 ebp (clobbered_registers), then
    // the direction flag set, the MXCSR, the x87 control word
    // (changed_state).
    Word clobbered_registers = 0;
    // The MXCSR (low half; its high half is reserved, always 0) and the x87
    // control word (high half) before the call and as the callee left them;
    // filled only when one of them changed.
    Word control_words_before = 0;
    Word control_words_after = 0;
};

// Bits of CallOutcome::clobbered_registers beyond the four registers.
namespace changed_state {
constexpr Word registers = 0xF;
constexpr Word direction_flag = 0x10;
constexpr Word mxcsr = 0x20;
constexpr Word x87_control = 0x40;
// The MXCSR's control bits (denormals are zero, exception masks, rounding,
// flush to zero); its low six bits are exception flags that any
// floating-point instruction may set.
constexpr Word mxcsr_control_bits = 0xFFC0;
}  // namespace changed_state

namespace stdcall_detail {

// What the thunk (stdcall_invoke.cpp) reads and writes; offsets are fixed.
struct InvokeBlock {
    const void* function;   // 0
    const Word* arguments;  // 4
    Word count;             // 8
    Word eax;               // 12
    Word edx;               // 16
    Word popped;            // 20
    Word returns_double;    // 24
    double value;           // 28
    Word saved_esp;         // 36: the thunk's stack pointer at entry (its return address)
    Word saved_ebx;         // 40
    Word saved_esi;         // 44
    Word saved_edi;         // 48
    Word saved_ebp;         // 52
    Word self;              // 56: the block's own address, to know it again
    Word clobbered;         // 60: callee-saved registers the callee changed
    Word arguments_esp;     // 64: the stack pointer at the call
    Word mxcsr_before;      // 68
    Word mxcsr_after;       // 72: as the callee left it
    std::uint16_t x87_before;  // 76
    std::uint16_t x87_after;   // 78
} __attribute__((packed));

extern "C" void host_invoke_thunk(InvokeBlock* block) asm("host_invoke_thunk");

}  // namespace stdcall_detail

// Inline: every module call makes one.
inline CallOutcome invoke_stdcall(const void* function, std::span<const Word> arguments, Returns returns) {
    // The thunk writes every word after returns_double but `value`, which it
    // writes only for a double: the block is not cleared at each call.
    stdcall_detail::InvokeBlock block;
    block.function = function;
    block.arguments = arguments.data();
    block.count = static_cast<Word>(arguments.size());
    block.returns_double = returns == Returns::double_value ? 1 : 0;
    block.value = 0.0;
    stdcall_detail::host_invoke_thunk(&block);
    CallOutcome outcome;
    outcome.eax = block.eax;
    outcome.edx = block.edx;
    outcome.value = block.value;
    outcome.popped_bytes = static_cast<int>(block.popped);
    outcome.clobbered_registers = block.clobbered;
    if ((block.clobbered & (changed_state::mxcsr | changed_state::x87_control)) != 0) [[unlikely]] {
        outcome.control_words_before = (block.mxcsr_before & 0xFFFF) | (Word{block.x87_before} << 16);
        outcome.control_words_after = (block.mxcsr_after & 0xFFFF) | (Word{block.x87_after} << 16);
    }
    return outcome;
}

// Words of a double passed by value, low word first.
void push_double(double value, Word words[2]);

// "ebx", "ebx and esi", "ebx, esi and edi" for a clobbered_registers mask.
std::string register_names(Word clobbered);

// What the callee changed of the processor state it must return as it
// found it, for a report: "returned with the direction flag set", "changed
// the MXCSR from 0x1F80 to 0x9F80", "changed the x87 control word from
// 0x037F to 0x0F7F", joined by " and "; empty when nothing changed.
std::string changed_state_text(const CallOutcome& outcome);

// For the fault trap: whether `instruction` is where the thunk stops when the
// callee kept none of the callee-saved registers.
bool is_lost_registers_instruction(std::uintptr_t instruction);

}  // namespace host

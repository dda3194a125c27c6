// Every call between the host and a module is stdcall: the callee removes its
// argument words. These tests hold the host's measured call and the host's
// own services to that.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/call_guard.h"
#include "host/service_table.h"
#include "host/stdcall_invoke.h"

namespace host {
namespace {

Word HOST_STDCALL no_arguments() { return 11; }
Word HOST_STDCALL two_words(Word a, Word b) { return a * 10 + b; }
Word HOST_STDCALL six_words(Word a, Word b, Word c, Word d, Word e, Word f) { return a + b + c + d + e + f; }
double HOST_STDCALL half_of(double value) { return value / 2; }
extern "C" Word cdecl_two_words(Word a, Word b) { return a + b; }

TEST(StdcallInvoke, MeasuresWhatTheCalleeRemoves) {
    const Word words[6] = {1, 2, 3, 4, 5, 6};
    struct Case {
        const char* name;
        const void* function;
        unsigned count;
        Word result;
        int popped;
    } cases[] = {
        {"no arguments", reinterpret_cast<const void*>(&no_arguments), 0, 11, 0},
        {"two words", reinterpret_cast<const void*>(&two_words), 2, 12, 8},
        {"six words (a tooltip argument callback)", reinterpret_cast<const void*>(&six_words), 6, 21, 24},
        {"cdecl callee leaves its arguments", reinterpret_cast<const void*>(&cdecl_two_words), 2, 3, 0},
    };
    for (const Case& c : cases) {
        CallOutcome outcome = invoke_stdcall(c.function, std::span(words, c.count), Returns::word);
        EXPECT_EQ(outcome.eax, c.result) << c.name;
        EXPECT_EQ(outcome.popped_bytes, c.popped) << c.name;
    }
}

// stdcall callees of one word that return 7 and leave callee-saved
// registers changed, as faulty assembly in a module would.
asm(R"(
    .text
clobbers_ebx:
    movl $0x11111111, %ebx
    movl $7, %eax
    ret $4
clobbers_esi_and_edi:
    xorl %esi, %esi
    movl $0x22222222, %edi
    movl $7, %eax
    ret $4
clobbers_ebp_and_pops_nothing:
    movl $0x33333333, %ebp
    movl $7, %eax
    ret
clobbers_all:
    movl $1, %ebx
    movl $2, %esi
    movl $3, %edi
    movl $4, %ebp
    movl $7, %eax
    ret $4
)");
extern "C" Word HOST_STDCALL clobbers_ebx(Word) asm("clobbers_ebx");
extern "C" Word HOST_STDCALL clobbers_esi_and_edi(Word) asm("clobbers_esi_and_edi");
extern "C" Word HOST_STDCALL clobbers_ebp_and_pops_nothing(Word) asm("clobbers_ebp_and_pops_nothing");
extern "C" Word HOST_STDCALL clobbers_all(Word) asm("clobbers_all");

TEST(StdcallInvoke, ReportsAndRestoresCalleeSavedRegistersTheCalleeChanged) {
    const Word word = 1;
    struct Case {
        const void* function;
        Word clobbered;
        const char* names;
        int popped;
    } cases[] = {
        {reinterpret_cast<const void*>(&two_words), 0, "", 8},
        {reinterpret_cast<const void*>(&clobbers_ebx), 1, "ebx", 4},
        {reinterpret_cast<const void*>(&clobbers_esi_and_edi), 6, "esi and edi", 4},
        {reinterpret_cast<const void*>(&clobbers_ebp_and_pops_nothing), 8, "ebp", 0},
    };
    // Values the host keeps in callee-saved registers across the calls.
    volatile Word kept = 12345;
    for (const Case& c : cases) {
        const Word words[2] = {word, word};
        CallOutcome outcome = invoke_stdcall(c.function, std::span(words, c.popped == 8 ? 2 : 1), Returns::word);
        EXPECT_EQ(outcome.clobbered_registers, c.clobbered) << c.names;
        EXPECT_EQ(register_names(outcome.clobbered_registers), c.names);
        EXPECT_EQ(outcome.popped_bytes, c.popped) << c.names;
        if (c.clobbered != 0) {
            EXPECT_EQ(outcome.eax, 7u) << c.names;
        }
    }
    EXPECT_EQ(kept, 12345u);
    EXPECT_EQ(register_names(0xF), "ebx, esi, edi and ebp");
}

// stdcall callees of one word that return 7 and leave the processor state
// a function must return as it found changed, or only the MXCSR's exception
// flags, which any floating-point instruction may set.
asm(R"(
    .text
sets_direction_flag:
    std
    movl $7, %eax
    ret $4
sets_flush_to_zero:
    subl $4, %esp
    stmxcsr (%esp)
    orl $0x8000, (%esp)
    ldmxcsr (%esp)
    addl $4, %esp
    movl $7, %eax
    ret $4
rounds_x87_toward_zero:
    subl $4, %esp
    fnstcw (%esp)
    orw $0x0C00, (%esp)
    fldcw (%esp)
    addl $4, %esp
    movl $7, %eax
    ret $4
sets_inexact_flag:
    subl $4, %esp
    stmxcsr (%esp)
    orl $0x20, (%esp)
    ldmxcsr (%esp)
    addl $4, %esp
    movl $7, %eax
    ret $4
)");
extern "C" Word HOST_STDCALL sets_direction_flag(Word) asm("sets_direction_flag");
extern "C" Word HOST_STDCALL sets_flush_to_zero(Word) asm("sets_flush_to_zero");
extern "C" Word HOST_STDCALL rounds_x87_toward_zero(Word) asm("rounds_x87_toward_zero");
extern "C" Word HOST_STDCALL sets_inexact_flag(Word) asm("sets_inexact_flag");

struct ProcessorState {
    Word direction = 0;
    Word mxcsr = 0;
    std::uint16_t x87 = 0;
};

ProcessorState processor_state() {
    ProcessorState state;
    Word flags = 0;
    asm volatile("pushfl\n\tpopl %0\n\tstmxcsr %1\n\tfnstcw %2" : "=r"(flags), "=m"(state.mxcsr), "=m"(state.x87));
    state.direction = flags & 0x400;
    return state;
}

TEST(StdcallInvoke, ReportsAndRestoresTheDirectionFlagAndControlWordsTheCalleeChanged) {
    const ProcessorState host = processor_state();
    char mxcsr_after[16];
    std::snprintf(mxcsr_after, sizeof mxcsr_after, "0x%04X", static_cast<unsigned>(host.mxcsr | 0x8000));
    char x87_before[16], x87_after[16];
    std::snprintf(x87_before, sizeof x87_before, "0x%04X", static_cast<unsigned>(host.x87));
    std::snprintf(x87_after, sizeof x87_after, "0x%04X", static_cast<unsigned>(host.x87 | 0x0C00));
    char mxcsr_before[16];
    std::snprintf(mxcsr_before, sizeof mxcsr_before, "0x%04X", static_cast<unsigned>(host.mxcsr));
    struct Case {
        const void* function;
        Word changed;
        std::string text;
    } cases[] = {
        {reinterpret_cast<const void*>(&sets_direction_flag), changed_state::direction_flag,
         "returned with the direction flag set"},
        {reinterpret_cast<const void*>(&sets_flush_to_zero), changed_state::mxcsr,
         std::string("changed the MXCSR from ") + mxcsr_before + " to " + mxcsr_after},
        {reinterpret_cast<const void*>(&rounds_x87_toward_zero), changed_state::x87_control,
         std::string("changed the x87 control word from ") + x87_before + " to " + x87_after},
        {reinterpret_cast<const void*>(&sets_inexact_flag), 0, ""},
    };
    for (const Case& c : cases) {
        const Word word = 1;
        CallOutcome outcome = invoke_stdcall(c.function, std::span(&word, 1), Returns::word);
        const ProcessorState after = processor_state();
        EXPECT_EQ(outcome.eax, 7u) << c.text;
        EXPECT_EQ(outcome.popped_bytes, 4) << c.text;
        EXPECT_EQ(outcome.clobbered_registers, c.changed) << c.text;
        EXPECT_EQ(changed_state_text(outcome), c.text);
        // The host runs on with its own state, whatever the callee left.
        EXPECT_EQ(after.direction, 0u) << c.text;
        EXPECT_EQ(after.mxcsr & changed_state::mxcsr_control_bits, host.mxcsr & changed_state::mxcsr_control_bits)
            << c.text;
        EXPECT_EQ(after.x87, host.x87) << c.text;
    }
}

TEST(StdcallInvoke, ACalleeThatKeptNoneOfTheRegistersFaultsItsCall) {
    ProcessorFault fault;
    const Word word = 1;
    EXPECT_EQ(run_guarded("clobbers all",
                          [&] { invoke_stdcall(reinterpret_cast<const void*>(&clobbers_all), std::span(&word, 1), Returns::word); },
                          &fault),
              CallEnd::faulted);
    EXPECT_EQ(fault.kind, FaultKind::registers_lost);
    EXPECT_EQ(describe(fault), "the callee kept none of ebx, esi, edi and ebp, which a stdcall function must preserve");
}

TEST(StdcallInvoke, PassesADoubleByValueInTwoWordsAndReturnsOne) {
    Word words[2];
    push_double(5.0, words);
    CallOutcome outcome = invoke_stdcall(reinterpret_cast<const void*>(&half_of), words, Returns::double_value);
    EXPECT_EQ(outcome.value, 2.5);
    EXPECT_EQ(outcome.popped_bytes, 8);
}

// Records the service calls that reach it.
class RecordingHandler final : public ServiceHandler {
public:
    std::vector<std::string> calls;
    Word element_list_query(Address) override { return note("query"); }
    Word element_list_install(Address, Word) override { return note("install"); }
    Word element_list_initialize(Address) override { return note("initialize"); }
    Word element_list_update(Address) override { return note("update"); }
    Word element_list_generate(Address, Word) override { return note("generate"); }
    Word element_list_plot(Address) override { return note("plot"); }
    Word element_list_kill(Address) override { return note("kill"); }
    Word mouse_list_install(Address, Address, Address) override { return note("mouse install"); }
    Word mouse_list_register(Address, Address) override { return note("mouse register"); }
    Word mouse_list_unregister(Address, Address) override { return note("mouse unregister"); }
    Word trigger_key_event(Word, Word) override { return note("key event"); }
    Word initialize_var(Address) override { return note("initialize_var"); }
    Word lookup_var(Address) override { return note("lookup_var"); }
    [[noreturn]] void unserved_service(unsigned) override { std::abort(); }
    void service_failed(const char*, const char*) noexcept override { std::abort(); }

private:
    Word note(const char* call) {
        calls.push_back(call);
        return static_cast<Word>(calls.size());
    }
};

TEST(ServiceTable, EachServiceRemovesExactlyItsArguments) {
    const ServiceTable& table = ServiceTable::shared();
    RecordingHandler handler;
    ActiveHandler active(handler);
    const Word words[3] = {0, 0, 0};
    struct Case {
        unsigned slot;
        unsigned words;
        const char* call;
    } cases[] = {
        {24, 1, "query"}, {25, 2, "install"}, {26, 1, "initialize"}, {27, 1, "update"},
        {28, 2, "generate"}, {29, 1, "plot"}, {31, 1, "kill"}, {32, 3, "mouse install"},
        {33, 2, "mouse register"}, {34, 2, "mouse unregister"}, {36, 2, "key event"},
        {38, 1, "initialize_var"}, {40, 1, "lookup_var"},
    };
    for (const Case& c : cases) {
        CallOutcome outcome = invoke_stdcall(table.slot(c.slot), std::span(words, c.words), Returns::word);
        EXPECT_EQ(outcome.popped_bytes, static_cast<int>(4 * c.words)) << "slot " << c.slot;
        ASSERT_FALSE(handler.calls.empty());
        EXPECT_EQ(handler.calls.back(), c.call) << "slot " << c.slot;
        EXPECT_EQ(outcome.eax, handler.calls.size());
    }
}

}  // namespace
}  // namespace host

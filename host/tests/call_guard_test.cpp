// The guard around module calls, the fault trap behind it, the memory probe
// the host reads module records through, and the watchdog: each fault ends
// the call it happens in, with its kind, and nothing else.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "host/call_guard.h"
#include "host/call_watchdog.h"
#include "host/fault_trap.h"
#include "host/hex_text.h"
#include "host/host_error.h"
#include "host/memory_probe.h"
#include "host/service_table.h"
#include "host/stdcall_invoke.h"
#include "host/words.h"

namespace host {
namespace {

// Volatile, so the compiler cannot see the null or the zero and drop or replace the faulting
// operation.
volatile std::uintptr_t no_address = 0;
volatile int zero = 0;
volatile int dividend = 7;
volatile bool deeper = true;

// Two pages: the first readable and writable, the second not there at all.
class PageWithHole {
public:
    // Maps both pages in one call so they are adjacent, then takes all access from the second.
    // Leaving it mapped as PROT_NONE keeps its addresses occupied, so no later mapping lands in
    // the hole.
    PageWithHole() {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        memory_ = static_cast<char*>(mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(memory_ + page_, page_, PROT_NONE);
    }
    ~PageWithHole() { munmap(memory_, 2 * page_); }
    char* page() const { return memory_; }
    char* hole() const { return memory_ + page_; }
    void make_read_only() const { mprotect(memory_, page_, PROT_READ); }

private:
    std::size_t page_ = 0;
    char* memory_ = nullptr;
};

// The faults, on purpose; the sanitizer build must let them happen.
#define ON_PURPOSE __attribute__((noinline, no_sanitize("undefined")))
ON_PURPOSE void read_through_null() { (void)*reinterpret_cast<volatile int*>(no_address); }
ON_PURPOSE void write_through_null() { *reinterpret_cast<volatile int*>(no_address) = 1; }
ON_PURPOSE void call_through_null() { reinterpret_cast<void (*)()>(no_address)(); }
ON_PURPOSE void divide_by_zero() { zero = dividend / zero; }

// Uses up the stack. The volatile array costs at least 256 bytes a level, so 1 MiB lasts at most
// 4096 levels, and reading frame[0] after the inner call returns keeps that call from becoming a
// tail call, which would reuse the frame.
ON_PURPOSE int descend(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    return deeper ? descend(depth + 1) + frame[0] : frame[0];
}

// Runs the faults one after another in one process, so the trap has to work again after each, the
// stack overflow and the abort included.
TEST(CallGuard, EachProcessorFaultEndsTheCallWithItsKind) {
    // Static, as is the pointer below: the case bodies are plain function pointers, so their
    // lambdas can capture nothing.
    static PageWithHole read_only;
    read_only.make_read_only();
    static char* read_only_page = read_only.page();
    struct Case {
        const char* name;
        void (*body)();
        FaultKind kind;
        MemoryUse use;
    } cases[] = {
        {"read through null", read_through_null, FaultKind::segmentation, MemoryUse::read},
        {"write into read-only memory", [] { *reinterpret_cast<volatile char*>(read_only_page) = 1; },
         FaultKind::segmentation, MemoryUse::write},
        {"call through null", call_through_null, FaultKind::segmentation, MemoryUse::execute},
        {"divide by zero", divide_by_zero, FaultKind::division_by_zero, MemoryUse::unknown},
        {"undefined instruction", [] { __builtin_trap(); }, FaultKind::illegal_instruction, MemoryUse::unknown},
        {"endless recursion", [] { deeper = descend(0) != 0; }, FaultKind::stack_overflow, MemoryUse::unknown},
        {"abort", [] { std::abort(); }, FaultKind::abort, MemoryUse::unknown},
    };
    for (const Case& c : cases) {
        ProcessorFault fault;
        EXPECT_EQ(run_guarded(c.name, c.body, &fault), CallEnd::faulted) << c.name;
        EXPECT_EQ(fault.kind, c.kind) << c.name << ": " << describe(fault);
        EXPECT_EQ(fault.use, c.use) << c.name << ": " << describe(fault);
        EXPECT_EQ(innermost_call_guard(), nullptr) << c.name;
    }
    // After them all, calls return as before.
    int ran = 0;
    EXPECT_EQ(run_guarded("a call that returns", [&] { ran = 1; }), CallEnd::returned);
    EXPECT_EQ(ran, 1);
}

// The fault reaches the outer body as the result of the inner run_guarded, and the outer call goes
// on to return normally.
TEST(CallGuard, AFaultEndsTheInnermostCallOnly) {
    std::vector<std::string> seen;
    const CallEnd outer = run_guarded("outer", [&] {
        seen.push_back("outer began");
        ProcessorFault fault;
        const CallEnd inner = run_guarded("inner", read_through_null, &fault);
        seen.push_back(inner == CallEnd::faulted ? "inner faulted" : "inner did not fault");
        // Keeps the text through the address, 27 characters before it and 10 for 0x00000000, and
        // leaves out what follows.
        seen.push_back(describe(fault).substr(0, 37));
    });
    EXPECT_EQ(outer, CallEnd::returned);
    EXPECT_EQ(seen, (std::vector<std::string>{"outer began", "inner faulted", "segmentation fault reading 0x00000000"}));
}

TEST(CallGuard, LeavingACallEndsItAtItsGuard) {
    bool after_leave = false;
    EXPECT_EQ(run_guarded("left", [&] {
                  // Does not return: control goes to the guard, so the assignment below is not
                  // reached and the result is `left`, not `faulted`.
                  leave_guarded_call();
                  after_leave = true;
              }),
              CallEnd::left);
    EXPECT_FALSE(after_leave);
}

TEST(CallGuard, AFaultOutsideAnyCallEndsTheProcessNamingIt) {
    // The threadsafe style runs the statement in a newly started test process rather than straight
    // after a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With no guard to return to, the process must still die of SIGSEGV after the message. The
    // code offset depends on the build, so a pattern matches it.
    EXPECT_EXIT(
        {
            ensure_fault_trap();
            write_through_null();
        },
        ::testing::KilledBySignal(SIGSEGV),
        "panel-host: segmentation fault writing 0x00000000 at host_tests\\+0x[0-9a-f]+, outside any module call: "
        "a fault of the host itself");
}

TEST(MemoryProbe, CopiesWhatIsThereAndNamesWhereItStopped) {
    PageWithHole memory;
    char* last = memory.hole() - 2;
    last[0] = 'a';
    last[1] = 'b';
    char buffer[4] = {};
    EXPECT_TRUE(probe_copy(buffer, last, 2));
    EXPECT_EQ(std::string(buffer, 2), "ab");
    std::uintptr_t failed_at = 0;
    // Two of the four bytes can be read; failed_at names the first that cannot, not the start of
    // the range.
    EXPECT_FALSE(probe_copy(buffer, last, 4, &failed_at));
    EXPECT_EQ(failed_at, reinterpret_cast<std::uintptr_t>(memory.hole()));
    // The destination is probed as well: here the source is good and the address reported is the
    // one written to.
    EXPECT_FALSE(probe_copy(memory.hole(), buffer, 1, &failed_at));
    EXPECT_EQ(failed_at, reinterpret_cast<std::uintptr_t>(memory.hole()));
}

TEST(MemoryProbe, RecordsAtGarbageAddressesAreHostErrors) {
    PageWithHole memory;
    const Address hole = address_of(memory.hole());
    auto message_of = [](auto&& access) -> std::string {
        try {
            access();
        } catch (const HostError& error) {
            return error.what();
        }
        return "no error";
    };
    EXPECT_EQ(message_of([] { (void)Words(0x40).word(0); }),
              "the host cannot read 4 bytes of module memory at 0x00000040");
    EXPECT_EQ(message_of([&] { Words(hole).set_double(0, 1.5); }),
              "the host cannot write 8 bytes into module memory at " + hex_address(hole) + " (read-only or not there)");
    // A text without its terminator before the hole.
    std::memcpy(memory.hole() - 3, "abc", 3);
    // Reading passes a, b and c, then fails on the one byte at the hole, so that address is named
    // rather than the start of the text.
    EXPECT_EQ(message_of([&] { (void)Words::text_from(hole - 3, 256); }),
              "the host cannot read 1 byte of module memory at " + hex_address(hole));
    // A limit of 3 is reached before the hole is touched, and a text that fills its limit needs no
    // terminator.
    EXPECT_EQ(Words::text_from(hole - 3, 3), "abc");
}

// A handler whose variable services throw, as the host may deep inside one.
class ThrowingHandler final : public ServiceHandler {
public:
    std::vector<std::string> failures;
    bool abandon = false;
    Word element_list_query(Address) override { return 0; }
    Word element_list_install(Address, Word) override { return 0; }
    Word element_list_initialize(Address) override { return 0; }
    Word element_list_update(Address) override { return 0; }
    Word element_list_generate(Address, Word) override { return 0; }
    Word element_list_plot(Address) override { return 0; }
    Word element_list_kill(Address) override { return 0; }
    Word mouse_list_install(Address, Address, Address) override { return 0; }
    Word mouse_list_register(Address, Address) override { return 0; }
    Word mouse_list_unregister(Address, Address) override { return 0; }
    Word trigger_key_event(Word, Word) override { return 5; }
    Word initialize_var(Address) override { throw std::bad_alloc(); }
    Word lookup_var(Address) override { throw HostError("the variable is unreadable"); }
    [[noreturn]] void unserved_service(unsigned) override { leave_guarded_call(); }
    void service_failed(const char* service, const char* error) noexcept override {
        failures.push_back(std::string(service) + ": " + error);
    }
    bool module_call_abandoned() const noexcept override { return abandon; }
};

// A C++ exception cannot unwind through the assembly thunk, which carries no unwind tables. The
// service has to catch it, report it to the handler and leave for the guard, for a standard
// exception as for a HostError.
TEST(ServiceTable, AServiceThatThrowsLeavesTheModuleCallAtItsGuard) {
    const ServiceTable& table = ServiceTable::shared();
    ThrowingHandler handler;
    ActiveHandler active(handler);
    const Word words[2] = {0x1234, 0};
    struct Case {
        unsigned slot;
        // Must match what the service pops, 4 bytes a word: trigger_key_event takes two words, the
        // other two services one.
        unsigned words;
        CallEnd end;
        const char* failure;
    } cases[] = {
        {38, 1, CallEnd::left, "initialize_var: std::bad_alloc"},
        {40, 1, CallEnd::left, "lookup_var: the variable is unreadable"},
        {36, 2, CallEnd::returned, nullptr},
    };
    for (const Case& c : cases) {
        handler.failures.clear();
        CallOutcome outcome;
        // The service called as a module calls it, through the stdcall thunk.
        const CallEnd end = run_guarded("service",
                                        [&] { outcome = invoke_stdcall(table.slot(c.slot), std::span(words, c.words), Returns::word); });
        EXPECT_EQ(end, c.end) << "slot " << c.slot;
        // outcome is filled only when the call returns; after `left` it still holds its defaults,
        // so eax is checked in the other branch.
        if (c.failure != nullptr) EXPECT_EQ(handler.failures, std::vector<std::string>{c.failure});
        else EXPECT_EQ(outcome.eax, 5u);
    }
    // A module that faulted inside the service's own calls is not resumed.
    handler.abandon = true;
    // Slot 36 returned 5 in the loop above; with only the flag changed, the same call now ends at
    // its guard.
    EXPECT_EQ(run_guarded("abandoned", [&] { invoke_stdcall(table.slot(36), std::span(words, 2), Returns::word); }),
              CallEnd::left);
}

// Two nested calls are watched; the message starts with the context text and lists the calls
// innermost first. The child must exit with 2, not die of a signal.
TEST(CallWatchdog, AHangEndsTheProcessWithStatus2NamingTheCallsAndTheLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CallWatchdog::instance().set_limit(0.2);
            CallWatchdog::instance().set_context("hang.phs:3");
            run_guarded("gauge update routine", [] {
                WatchedCall outer("gauge update routine");
                run_guarded("element 2 (needle) needle callback", [] {
                    WatchedCall inner("element 2 (needle) needle callback");
                    // The empty volatile asm keeps the loop from being removed as one without
                    // effect.
                    for (;;) asm volatile("");
                });
            });
        },
        ::testing::ExitedWithCode(2),
        "hang.phs:3: module hang: element 2 \\(needle\\) needle callback, in gauge update routine did not return "
        "within 0.2 s \\(running at host_tests\\+0x[0-9a-f]+\\)");
}

// A call that waits for a person is not a hang however long the wait; once
// the wait ends the call has the limit again, and going over it is a hang.
TEST(CallWatchdog, APausedCallIsNotReportedAndTheLimitAppliesAgainAfterThePause) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CallWatchdog::instance().set_limit(0.2);
            CallWatchdog::instance().set_context("modal.phs:7");
            run_guarded("gauge mouse handler", [] {
                WatchedCall call("gauge mouse handler");
                {
                    WatchdogPause waiting;
                    WatchdogPause inner;  // a pause inside a pause changes nothing
                    // 0.7 s is more than three times the 0.2 s limit, so a watchdog that kept
                    // counting would end the process here.
                    usleep(700000);
                }
                // The expected output needs this text before the report, so a hang reported during
                // the pause fails the test.
                std::fputs("the wait ended\n", stderr);
                std::fflush(stderr);
                for (;;) asm volatile("");
            });
        },
        ::testing::ExitedWithCode(2),
        "the wait ended\n.*modal.phs:7: module hang: gauge mouse handler did not return within 0.2 s");
}

}  // namespace
}  // namespace host

// ExitProcess: journalled, then handed to the host's exit handler, which
// leaves by a jump; without a handler the process ends.
#include <csetjmp>
#include <string>

#include "platform/sim/machine/machine.h"
#include "platform/tests/machine_fixture.h"
#include "platform/windows_api.h"

namespace winsim::testing {
namespace {

using ProcessExit = MachineTest;

std::jmp_buf back_to_the_test;
unsigned exit_code_seen = 0;
std::string exit_function_seen;

TEST_F(ProcessExit, CallsTheHandlerAfterJournallingTheCall) {
    machine().set_exit_handler([](const char* function, unsigned code) {
        exit_function_seen = function;
        exit_code_seen = code;
        std::longjmp(back_to_the_test, 1);
    });
    machine().clear_journal();
    volatile int jumps = 0;
    if (setjmp(back_to_the_test) == 0) {
        GetTickCount();
        ExitProcess(7);
    }
    jumps = jumps + 1;
    EXPECT_EQ(jumps, 1);
    EXPECT_EQ(exit_code_seen, 7u);
    EXPECT_EQ(exit_function_seen, "ExitProcess");
    const std::vector<JournalEntry> entries = machine().journal();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(describe(entries[1]), "ExitProcess(7)");
    EXPECT_TRUE(entries[1].returned) << "complete before the handler ran";
    // The machine still serves calls after the jump.
    EXPECT_TRUE(CreateDirectoryA("D:\\After", nullptr));
    machine().set_exit_handler(nullptr);
}

// What a module linked with WINSIM_CRT_WRAP_OPTIONS calls for exit, _exit
// and _Exit.
extern "C" [[noreturn]] void __wrap_exit(int status);
extern "C" [[noreturn]] void __wrap__exit(int status);
extern "C" [[noreturn]] void __wrap__Exit(int status);

TEST_F(ProcessExit, AModulesCRuntimeExitsGoToTheHandlerByName) {
    machine().set_exit_handler([](const char* function, unsigned code) {
        exit_function_seen = function;
        exit_code_seen = code;
        std::longjmp(back_to_the_test, 1);
    });
    struct Case {
        void (*call)(int);
        const char* function;
    } cases[] = {{__wrap_exit, "exit"}, {__wrap__exit, "_exit"}, {__wrap__Exit, "_Exit"}};
    for (const Case& c : cases) {
        machine().clear_journal();
        if (setjmp(back_to_the_test) == 0) c.call(4);
        EXPECT_EQ(exit_function_seen, c.function);
        EXPECT_EQ(exit_code_seen, 4u);
        const std::vector<JournalEntry> entries = machine().journal();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(describe(entries[0]), std::string(c.function) + "(4)");
    }
    machine().set_exit_handler(nullptr);
}

TEST_F(ProcessExit, WithoutAHandlerTheProcessEndsWithTheCode) {
    machine().set_exit_handler(nullptr);
    EXPECT_EXIT(ExitProcess(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace winsim::testing

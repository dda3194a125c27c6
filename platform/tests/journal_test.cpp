// The machine's journal: every call, in the order made, with its arguments,
// result and error as text.
#include <string>
#include <vector>

#include "platform/sim/machine/machine.h"
#include "platform/tests/machine_fixture.h"
#include "platform/windows_api.h"

namespace winsim::testing {
namespace {

using Journal = MachineTest;
using Lines = std::vector<std::string>;

TEST_F(Journal, RecordsEveryCallInOrderWithItsArgumentsResultAndError) {
    EXPECT_TRUE(CreateDirectoryA("D:\\Sim", nullptr));
    EXPECT_FALSE(CreateDirectoryA("D:\\Sim", nullptr));
    machine().set_clock_ns(5'000'000);
    EXPECT_EQ(GetTickCount(), 5u);
    EXPECT_TRUE(SetCurrentDirectoryA("d:\\SIM"));
    char buffer[MAX_PATH];
    EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, buffer), 6u);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "caf\xE9\n\"", -1, nullptr, 0), 7);

    EXPECT_EQ(journal_lines(), (Lines{
                                   "CreateDirectoryA(\"D:\\\\Sim\") = 1",
                                   "CreateDirectoryA(\"D:\\\\Sim\") = 0, error 183",
                                   "GetTickCount() = 5",
                                   "SetCurrentDirectoryA(\"d:\\\\SIM\") = 1",
                                   "GetCurrentDirectoryA(260) = 6 \"D:\\\\Sim\"",
                                   "MultiByteToWideChar(0, 0x0, \"caf\u00E9\\n\\\"\", -1, 0) = 7",
                               }));
    const std::vector<JournalEntry> entries = machine().journal();
    ASSERT_EQ(entries.size(), 6u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].sequence, i + 1);
        EXPECT_TRUE(entries[i].returned);
        EXPECT_FALSE(entries[i].injected);
        EXPECT_EQ(entries[i].caller, "") << "the test is no loaded module";
    }
    EXPECT_EQ(entries[1].error, ERROR_ALREADY_EXISTS);
    EXPECT_EQ(entries[1].clock_ns, 0u);
    EXPECT_EQ(entries[2].clock_ns, 5'000'000u);
    EXPECT_EQ(entries[0].arguments, Lines{"\"D:\\\\Sim\""});
}

// A call the procedure makes while the window is being created: the outer
// call stands first and has not returned yet.
std::vector<JournalEntry> seen_inside;

LRESULT CALLBACK procedure_that_reads_the_clock(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CREATE) {
        GetTickCount();
        seen_inside = Machine::instance().journal();
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

TEST_F(Journal, AnOuterCallStandsBeforeTheCallsItLeadsTo) {
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = procedure_that_reads_the_clock;
    window_class.lpszClassName = "JournalProbe";
    ASSERT_NE(RegisterClassA(&window_class), 0);
    machine().clear_journal();
    HWND window = CreateWindowExA(0, "JournalProbe", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(seen_inside.size(), 2u);
    EXPECT_EQ(seen_inside[0].function, "CreateWindowExA");
    EXPECT_FALSE(seen_inside[0].returned);
    EXPECT_NE(describe(seen_inside[0]).find(") did not return"), std::string::npos) << describe(seen_inside[0]);
    EXPECT_EQ(describe(seen_inside[1]), "GetTickCount() = 0");

    const std::vector<JournalEntry> entries = machine().journal();
    ASSERT_EQ(entries.size(), 3u) << "the window manager's own WM_CREATE is no call";
    EXPECT_EQ(entries[0].function, "CreateWindowExA");
    EXPECT_TRUE(entries[0].returned);
    EXPECT_EQ(
        entries[0].result, "0x" + [&] {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%lX",
                          static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(window)));
            return std::string(digits);
        }());
    EXPECT_EQ(entries[1].function, "GetTickCount");
    EXPECT_EQ(entries[2].function, "DefWindowProcA");
    DestroyWindow(window);
    UnregisterClassA("JournalProbe", nullptr);
}

TEST_F(Journal, RecordsOnlyWhileRecordingIsOnAndNumbersOnFromReset) {
    GetTickCount();
    machine().set_journal_recording(false);
    GetTickCount();
    GetTickCount();
    machine().set_journal_recording(true);
    timeGetTime();
    std::vector<JournalEntry> entries = machine().journal();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].function, "GetTickCount");
    EXPECT_EQ(entries[1].function, "timeGetTime");
    EXPECT_EQ(entries[1].sequence, 2u);

    machine().clear_journal();
    EXPECT_TRUE(machine().journal().empty());
    GetTickCount();
    EXPECT_EQ(machine().journal().at(0).sequence, 3u) << "clearing keeps counting";
    machine().set_journal_recording(false);
    machine().reset();
    GetTickCount();
    ASSERT_EQ(machine().journal().size(), 1u) << "reset() turns recording on";
    EXPECT_EQ(machine().journal()[0].sequence, 1u);
}

}  // namespace
}  // namespace winsim::testing

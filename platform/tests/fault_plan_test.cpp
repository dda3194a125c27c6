// The fault plan: the Nth matching call, or every one from the Nth, fails
// with the rule's error, as the function fails on Windows.
#include <string>
#include <vector>

#include "platform/sim/machine/machine.h"
#include "platform/tests/machine_fixture.h"
#include "platform/windows_api.h"

namespace winsim::testing {
namespace {

using FaultPlan = MachineTest;

struct FaultCase {
    const char* what;
    FaultRule rule;
    std::vector<const char*> folders;  // created in order, each a new folder
    std::vector<bool> fails;           // which of those calls fail
};

const FaultCase fault_cases[] = {
    {"the second call",
     {"CreateDirectoryA", 2, false, "", ERROR_ACCESS_DENIED},
     {"D:\\A", "D:\\B", "D:\\C"},
     {false, true, false}},
    {"every call from the second",
     {"CreateDirectoryA", 2, true, "", ERROR_ACCESS_DENIED},
     {"D:\\A", "D:\\B", "D:\\C", "D:\\E"},
     {false, true, true, true}},
    {"the first call whose argument matches",
     {"CreateDirectoryA", 1, false, "*\\music*", ERROR_ACCESS_DENIED},
     {"D:\\A", "D:\\Music", "D:\\Music2", "D:\\B"},
     {false, true, false, false}},
    {"matching calls from the second, without regard to case",
     {"CreateDirectoryA", 2, true, "d:\\MUS?C*", ERROR_DISK_FULL},
     {"D:\\Music", "D:\\A", "D:\\Music\\Rock", "D:\\Musac", "D:\\B"},
     {false, false, true, true, false}},
    {"a pattern that must match the whole text",
     {"CreateDirectoryA", 1, true, "Rock", ERROR_ACCESS_DENIED},
     {"D:\\Rock2", "Rock"},
     {false, true}},
    {"a rule for another function",
     {"RemoveDirectoryA", 1, true, "", ERROR_ACCESS_DENIED},
     {"D:\\A", "D:\\B"},
     {false, false}},
    {"a rule for the 0th call counts from the first",
     {"CreateDirectoryA", 0, false, "", ERROR_ACCESS_DENIED},
     {"D:\\A", "D:\\B"},
     {true, false}},
};

TEST_F(FaultPlan, FailsTheChosenCallsWithTheRulesError) {
    for (const FaultCase& c : fault_cases) {
        machine().reset();
        ASSERT_TRUE(machine().map_drive('D', root().string()));
        ASSERT_TRUE(machine().set_current_directory("D:\\"));
        CreateDirectoryA("D:\\Before", nullptr);  // calls before the rule is planned do not count
        machine().plan_fault(c.rule);
        machine().clear_journal();
        std::uint64_t expected_injections = 0;
        for (std::size_t i = 0; i < c.folders.size(); ++i) {
            SetLastError(0);
            const BOOL created = CreateDirectoryA(c.folders[i], nullptr);
            const std::string folder = machine().host_path(c.folders[i]).value_or("");
            if (c.fails[i]) {
                ++expected_injections;
                EXPECT_FALSE(created) << c.what << ", call " << i + 1;
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.rule.error)) << c.what << ", call " << i + 1;
                EXPECT_FALSE(std::filesystem::exists(folder)) << c.what << ": an injected failure does nothing";
            } else {
                EXPECT_TRUE(created) << c.what << ", call " << i + 1 << ": " << GetLastError();
                EXPECT_TRUE(std::filesystem::is_directory(folder)) << c.what << ", call " << i + 1;
            }
        }
        EXPECT_EQ(machine().injected_faults(), expected_injections) << c.what;
        std::vector<bool> marked;
        for (const JournalEntry& entry : machine().journal())
            if (entry.function == "CreateDirectoryA") marked.push_back(entry.injected);
        EXPECT_EQ(marked, c.fails) << c.what << ": the journal marks the injected calls";
        std::filesystem::remove_all(root());
        std::filesystem::create_directory(root());
    }
}

TEST_F(FaultPlan, AnInjectedFailureReadsAsInjectedAndTheRulesGoWithClearOrReset) {
    machine().plan_fault({"CreateDirectoryA", 1, true, "", ERROR_ACCESS_DENIED});
    EXPECT_FALSE(CreateDirectoryA("D:\\A", nullptr));
    EXPECT_EQ(describe(machine().journal().back()), "CreateDirectoryA(\"D:\\\\A\") = 0, error 5 [injected]");
    machine().clear_faults();
    EXPECT_TRUE(CreateDirectoryA("D:\\A", nullptr));
    EXPECT_EQ(machine().injected_faults(), 1u) << "the count stays until reset()";

    machine().plan_fault({"CreateDirectoryA", 1, true, "", ERROR_ACCESS_DENIED});
    machine().reset();
    ASSERT_TRUE(machine().map_drive('D', root().string()));
    EXPECT_TRUE(CreateDirectoryA("D:\\B", nullptr));
    EXPECT_EQ(machine().injected_faults(), 0u);
}

// Each kind of function fails its own way: its failure value, and the error
// where that function reports errors.
TEST_F(FaultPlan, EachFunctionFailsAsItDoesOnWindows) {
    write_file("a.txt", "abc");
    machine().plan_fault({"CreateFileA", 1, false, "", ERROR_SHARING_VIOLATION});
    EXPECT_EQ(CreateFileA("D:\\a.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

    machine().plan_fault({"GetFileAttributesA", 1, false, "", ERROR_ACCESS_DENIED});
    EXPECT_EQ(GetFileAttributesA("D:\\a.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    machine().plan_fault({"GetOpenFileNameA", 1, false, "", 0x000C /* CDERR_NOHOOK */});
    OPENFILENAMEA record = {};
    record.lStructSize = sizeof record;
    EXPECT_FALSE(GetOpenFileNameA(&record));
    EXPECT_EQ(CommDlgExtendedError(), 0x000Cu);
    EXPECT_TRUE(machine().shown().empty()) << "the dialog did not open";

    machine().plan_fault({"GetTickCount", 1, true, "", 1});
    machine().set_clock_ns(3'000'000);
    EXPECT_EQ(GetTickCount(), 3u) << "a function that cannot fail is not asked";
    EXPECT_EQ(machine().injected_faults(), 3u);
}

}  // namespace
}  // namespace winsim::testing

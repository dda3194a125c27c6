// Replacing a file in one step and making writes durable: MoveFileExA and
// FlushFileBuffers, with Windows's results and last errors; and the fault
// plan's rule that ends the process in a chosen call, leaving the files as a
// killed process leaves them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/tests/machine_fixture.h"
#include "platform/windows_api.h"

namespace {

using winsim::testing::MachineTest;

class FileMoves : public MachineTest {};

struct MoveCase {
    const char* what;
    const char* from;
    const char* to;
    DWORD flags;
    bool moved;
    DWORD error;           // the last error when not moved
    std::string to_holds;  // what the new name holds afterwards ("" for nothing)
};

TEST_F(FileMoves, MoveFileExAReplacesOnlyWhenTold) {
    const std::vector<MoveCase> cases = {
        {"to a free name", "D:\\new.txt", "D:\\free.dat", 0, true, 0, "new"},
        {"over a file, told to", "D:\\new.txt", "D:\\old.dat", MOVEFILE_REPLACE_EXISTING, true, 0, "new"},
        {"over a file, written through", "D:\\new.txt", "d:\\OLD.DAT",
         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, true, 0, "new"},
        {"over a file, not told to", "D:\\new.txt", "D:\\old.dat", MOVEFILE_WRITE_THROUGH, false,
         ERROR_ALREADY_EXISTS, "old"},
        {"a missing file", "D:\\none.txt", "D:\\old.dat", MOVEFILE_REPLACE_EXISTING, false, ERROR_FILE_NOT_FOUND,
         "old"},
        {"from a missing folder", "D:\\No\\new.txt", "D:\\free.dat", 0, false, ERROR_PATH_NOT_FOUND, ""},
        {"into a missing folder", "D:\\new.txt", "D:\\No\\free.dat", 0, false, ERROR_PATH_NOT_FOUND, ""},
        {"over a folder", "D:\\new.txt", "D:\\Folder", MOVEFILE_REPLACE_EXISTING, false, ERROR_ACCESS_DENIED, ""},
        {"over a read-only file", "D:\\new.txt", "D:\\locked.dat", MOVEFILE_REPLACE_EXISTING, false,
         ERROR_ACCESS_DENIED, "locked"},
        {"to another drive", "D:\\new.txt", "Z:\\nowhere-on-the-host-root.dat", MOVEFILE_COPY_ALLOWED, false,
         ERROR_INVALID_PARAMETER, ""},
        {"at the next restart", "D:\\new.txt", "D:\\free.dat", MOVEFILE_DELAY_UNTIL_REBOOT, false,
         ERROR_INVALID_PARAMETER, ""},
        {"without a new name", "D:\\new.txt", nullptr, MOVEFILE_REPLACE_EXISTING, false, ERROR_INVALID_PARAMETER, ""},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(root());
        std::filesystem::create_directories(root() / "Folder");
        write_file("new.txt", "new");
        write_file("old.dat", "old");
        write_file("locked.dat", "locked");
        std::filesystem::permissions(host("locked.dat"), std::filesystem::perms::owner_read);
        SetLastError(0);
        EXPECT_EQ(MoveFileExA(c.from, c.to, c.flags) != FALSE, c.moved);
        if (!c.moved) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        EXPECT_EQ(exists("new.txt"), !c.moved) << "the moved file leaves its old name";
        if (c.to != nullptr && std::string(c.to).rfind("D:", 0) == 0) {
            const std::optional<std::string> to = machine().host_path(c.to);
            ASSERT_TRUE(to);
            const bool file = std::filesystem::is_regular_file(*to);
            EXPECT_EQ(file ? read_file(std::filesystem::relative(*to, root()).string()) : "", c.to_holds);
        }
        std::filesystem::permissions(host("locked.dat"), std::filesystem::perms::owner_all);
    }
}

// Windows moves a file only when every handle on it shares deletion, and
// replaces only a file no handle holds.
TEST_F(FileMoves, MoveFileExAWaitsForTheHandlesOnEitherFile) {
    struct Case {
        const char* what;
        const char* held;
        DWORD share;
        DWORD error;
    };
    const std::vector<Case> cases = {
        {"the moved file, without delete sharing", "D:\\new.txt", FILE_SHARE_READ | FILE_SHARE_WRITE,
         ERROR_SHARING_VIOLATION},
        {"the replaced file, without delete sharing", "D:\\old.dat", FILE_SHARE_READ, ERROR_ACCESS_DENIED},
        {"the moved file, sharing deletion", "D:\\new.txt", FILE_SHARE_READ | FILE_SHARE_DELETE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("new.txt", "new");
        write_file("old.dat", "old");
        HANDLE handle = CreateFileA(c.held, GENERIC_READ, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        const BOOL moved = MoveFileExA("D:\\new.txt", "D:\\old.dat", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        EXPECT_EQ(moved != FALSE, c.error == 0);
        if (c.error != 0) {
            EXPECT_EQ(GetLastError(), c.error);
            EXPECT_EQ(read_file("old.dat"), "old");
        } else {
            EXPECT_EQ(read_file("old.dat"), "new");
        }
        EXPECT_TRUE(CloseHandle(handle));
    }
}

TEST_F(FileMoves, MoveFileExAIsJournalledAndFailsAsPlanned) {
    write_file("new.txt", "new");
    write_file("old.dat", "old");
    machine().plan_fault({.function = "MoveFileExA", .error = ERROR_DISK_FULL});
    EXPECT_FALSE(MoveFileExA("D:\\new.txt", "D:\\old.dat", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(read_file("old.dat"), "old");
    EXPECT_TRUE(MoveFileExA("D:\\new.txt", "D:\\old.dat", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    std::vector<std::string> moves;
    for (const std::string& line : journal_lines())
        if (line.rfind("MoveFileExA", 0) == 0) moves.push_back(line);
    EXPECT_EQ(moves, (std::vector<std::string>{
                         "MoveFileExA(\"D:\\\\new.txt\", \"D:\\\\old.dat\", 0x1) = 0, error 112 [injected]",
                         "MoveFileExA(\"D:\\\\new.txt\", \"D:\\\\old.dat\", 0x9) = 1"}));
}

TEST_F(FileMoves, FlushFileBuffersNeedsAHandleOpenForWriting) {
    HANDLE written = CreateFileA("D:\\a.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(written, INVALID_HANDLE_VALUE);
    DWORD count = 0;
    ASSERT_TRUE(WriteFile(written, "abc", 3, &count, nullptr));
    EXPECT_TRUE(FlushFileBuffers(written));
    EXPECT_EQ(read_file("a.txt"), "abc");
    HANDLE read = CreateFileA("D:\\a.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    EXPECT_EQ(read, INVALID_HANDLE_VALUE) << "the writer shares nothing";
    EXPECT_TRUE(CloseHandle(written));
    read = CreateFileA("D:\\a.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(read, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FlushFileBuffers(read));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(CloseHandle(read));
    EXPECT_FALSE(FlushFileBuffers(read));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    machine().plan_fault({.function = "FlushFileBuffers", .error = ERROR_GEN_FAILURE});
    written = CreateFileA("D:\\a.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(FlushFileBuffers(written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
    EXPECT_TRUE(CloseHandle(written));
}

// A rule that ends the process: the call does not return, nothing after it
// runs, a C runtime stream's buffer is lost and what WriteFile was given is
// kept, as when the process is killed there. Run in a child process.
TEST_F(FileMoves, AnEndProcessRuleKillsTheProcessInTheChosenCall) {
    write_file("stream.txt", "");
    const std::string stream_path = host("stream.txt");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::FILE* stream = std::fopen(stream_path.c_str(), "w");
        std::fputs("buffered", stream);
        HANDLE file = CreateFileA("D:\\kernel.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD count = 0;
        WriteFile(file, "given", 5, &count, nullptr);
        machine().plan_fault({.function = "CreateDirectoryA", .nth = 2, .error = 42,
                              .action = winsim::FaultAction::end_process});
        CreateDirectoryA("D:\\First", nullptr);
        CreateDirectoryA("D:\\Second", nullptr);
        CreateDirectoryA("D:\\Third", nullptr);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);
    EXPECT_TRUE(exists("First"));
    EXPECT_FALSE(exists("Second")) << "the chosen call did not run";
    EXPECT_FALSE(exists("Third"));
    EXPECT_EQ(read_file("kernel.txt"), "given");
    EXPECT_EQ(read_file("stream.txt"), "") << "the stream's buffer was not flushed";
}

}  // namespace

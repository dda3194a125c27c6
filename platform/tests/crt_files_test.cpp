// The C runtime's fopen, remove and rename as a module reaches them: through
// the link-time wraps, on the machine's drives, in the Windows runtime's ways.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sim/machine/machine.h"
#include "platform/tests/machine_fixture.h"
#include "platform/windows_api.h"

namespace winsim::testing {
namespace {

using Open = FILE* (*)(const char*, const char*);
using Remove = int (*)(const char*);
using Rename = int (*)(const char*, const char*);

template <class Function>
Function export_of(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

class CrtFiles : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        probe_ = LoadLibraryA(CRT_PROBE_PATH);
        ASSERT_NE(probe_, nullptr) << CRT_PROBE_PATH;
        open_ = export_of<Open>(probe_, "crt_probe_fopen");
        open_large_files_ = export_of<Open>(probe_, "crt_probe_fopen_large_files");
        remove_ = export_of<Remove>(probe_, "crt_probe_remove");
        rename_ = export_of<Rename>(probe_, "crt_probe_rename");
        ASSERT_TRUE(open_ && open_large_files_ && remove_ && rename_);
        machine().clear_journal();
    }
    void TearDown() override {
        FreeLibrary(probe_);
        MachineTest::TearDown();
    }

    HMODULE probe_ = nullptr;
    Open open_ = nullptr, open_large_files_ = nullptr;
    Remove remove_ = nullptr;
    Rename rename_ = nullptr;
};

TEST_F(CrtFiles, TextModeWritesAndReadsWindowsLineEnds) {
    ASSERT_TRUE(CreateDirectoryA("D:\\Sim", nullptr));
    FILE* file = open_("d:\\sim\\radio.txt", "w");
    ASSERT_NE(file, nullptr) << std::strerror(errno);
    std::fprintf(file, "%s\n", "tune.mp3");
    std::fprintf(file, "%s\n", ".\\Sound\\tune.mp3");
    std::fclose(file);
    EXPECT_EQ(read_file("Sim/radio.txt"), "tune.mp3\r\n.\\Sound\\tune.mp3\r\n");

    const std::vector<JournalEntry> entries = machine().journal();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(describe(entries.back()).rfind("fopen(\"d:\\\\sim\\\\radio.txt\", \"w\") = 0x", 0), 0u)
        << describe(entries.back());
    EXPECT_EQ(entries.back().caller, std::string(CRT_PROBE_PATH).substr(std::string(CRT_PROBE_PATH).rfind('/') + 1))
        << "the call came from a loaded module";

    // Reading translates CR LF, keeps a lone CR, and stops at Ctrl-Z.
    write_file("Sim/settings.dat",
               "tune.mp3\r\nsecond\nthird\r\r\n 80\x1A"
               "after the end");
    file = open_("D:\\Sim\\Settings.DAT", "r");
    ASSERT_NE(file, nullptr);
    char text[64] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, file), 26u);
    EXPECT_EQ(std::string(text), "tune.mp3\nsecond\nthird\r\n 80");
    std::fclose(file);

    // The radio's line reader: "%[^\n]%c" takes a line and its line break.
    file = open_("D:\\Sim\\settings.dat", "rt");
    ASSERT_NE(file, nullptr);
    char line[256];
    char end;
    ASSERT_EQ(std::fscanf(file, "%255[^\n]%c", line, &end), 2);
    EXPECT_STREQ(line, "tune.mp3");
    std::fclose(file);

    // Binary mode reads the bytes as they are.
    file = open_("D:\\Sim\\settings.dat", "rb");
    ASSERT_NE(file, nullptr);
    std::memset(text, 0, sizeof text);
    EXPECT_EQ(std::fread(text, 1, 10, file), 10u);
    EXPECT_EQ(std::string(text), "tune.mp3\r\n");
    std::fclose(file);

    // "a+" creates the file, and appends.
    for (int round = 0; round < 2; ++round) {
        file = open_("D:\\Sim\\new.dat", "a+");
        ASSERT_NE(file, nullptr);
        std::fprintf(file, "%s\n", " ");
        std::fclose(file);
    }
    EXPECT_EQ(read_file("Sim/new.dat"), " \r\n \r\n");

    file = open_large_files_("D:\\Sim\\new.dat", "rb");
    ASSERT_NE(file, nullptr) << "fopen64 is wrapped too";
    std::fclose(file);
    EXPECT_EQ(machine().journal().back().function, "fopen");
}

TEST_F(CrtFiles, RemoveAndRenameReplaceTheSettingsFileAsTheRadioDoes) {
    write_file("Sim/Gauges/radio.dat", "old");
    write_file("Sim/Gauges/Radio.txt", "new");
    EXPECT_EQ(rename_("D:\\Sim\\Gauges\\Radio.txt", "d:\\sim\\gauges\\radio.dat"), -1) << "rename never replaces";
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(remove_("d:\\sim\\gauges\\radio.dat"), 0);
    EXPECT_EQ(rename_("D:\\Sim\\Gauges\\Radio.txt", "d:\\sim\\gauges\\radio.dat"), 0);
    EXPECT_EQ(read_file("Sim/Gauges/radio.dat"), "new");
    EXPECT_FALSE(exists("Sim/Gauges/Radio.txt"));
}

TEST_F(CrtFiles, FailuresSetTheRuntimesErrno) {
    write_file("Sim/a.txt", "a");
    write_file("Sim/b.txt", "b");
    std::filesystem::create_directories(host("Sim/Folder"));
    enum Function { open_read, open_write, remove_file, rename_to_b };
    struct Case {
        Function function;
        const char* path;
        int error;
    } cases[] = {
        {open_read, "D:\\Sim\\gone.txt", ENOENT},   {open_read, "D:\\Sim\\Folder", EACCES},
        {open_write, "D:\\Gone\\a.txt", ENOENT},    {open_read, "Q:\\a.txt", ENOENT},
        {open_read, "D:\\Sim\\con", EINVAL},        {remove_file, "D:\\Sim\\gone.txt", ENOENT},
        {remove_file, "D:\\Sim\\Folder", EACCES},   {rename_to_b, "D:\\Sim\\a.txt", EACCES},
        {rename_to_b, "D:\\Sim\\gone.txt", ENOENT},
    };
    for (const Case& c : cases) {
        errno = 0;
        bool failed = false;
        switch (c.function) {
            case open_read: failed = open_(c.path, "r") == nullptr; break;
            case open_write: failed = open_(c.path, "w") == nullptr; break;
            case remove_file: failed = remove_(c.path) == -1; break;
            case rename_to_b: failed = rename_(c.path, "D:\\Sim\\B.TXT") == -1; break;
        }
        EXPECT_TRUE(failed) << c.path;
        EXPECT_EQ(errno, c.error) << c.path << ": " << describe(machine().journal().back());
    }
    errno = 0;
    EXPECT_EQ(open_("D:\\Sim\\a.txt", "q"), nullptr);
    EXPECT_EQ(errno, EINVAL) << "no such mode";
    EXPECT_TRUE(std::filesystem::is_directory(host("Sim/Folder"))) << "remove deletes files only";

    machine().plan_fault({"fopen", 1, false, "*a.txt", EMFILE});
    errno = 0;
    EXPECT_EQ(open_("D:\\Sim\\a.txt", "r"), nullptr);
    EXPECT_EQ(errno, EMFILE);
    EXPECT_TRUE(machine().journal().back().injected);
}

}  // namespace
}  // namespace winsim::testing

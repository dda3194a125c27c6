// The machine's drives: Windows paths resolved onto host folders, and the
// kernel's and the shell's file functions on them.
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/machine/machine.h"
#include "platform/tests/machine_fixture.h"
#include "platform/windows_api.h"

namespace winsim::testing {
namespace {

using Drives = MachineTest;

TEST_F(Drives, WindowsPathsLeadToHostPathsOnTheMappedFolder) {
    write_file("Sim/Gauges/Radio.gau", "");
    ASSERT_TRUE(SetCurrentDirectoryA("D:\\Sim"));
    struct Case {
        const char* path;
        const char* host;  // below the mapped folder; null: refused
        const char* reason_part;
    } cases[] = {
        {"D:\\Sim\\Gauges\\Radio.gau", "Sim/Gauges/Radio.gau", nullptr},
        {"d:/SIM/gauges/RADIO.GAU", "Sim/Gauges/Radio.gau", nullptr},            // names found without regard to case
        {"D:\\Sim\\Gauges\\New\\File.TXT", "Sim/Gauges/New/File.TXT", nullptr},  // missing names kept as written
        {"Gauges\\radio.gau", "Sim/Gauges/Radio.gau", nullptr},                  // relative to the current directory
        {"\\Sim\\.\\Gauges", "Sim/Gauges", nullptr},                             // rooted on the current drive
        {"d:gauges", "Sim/Gauges", nullptr},                                     // drive-relative on the current drive
        {"D:\\..\\..\\Sim", "Sim", nullptr},                                     // ".." stops at the root
        {"..\\..\\..\\..", "", nullptr},
        {"D:\\Sim\\Gauges\\..\\..\\..\\etc\\passwd", "etc/passwd", nullptr},
        {"D:\\Sim.\\Gauges\\Radio.gau. . ", "Sim/Gauges/Radio.gau", nullptr},  // trailing periods and spaces dropped
        {"Q:\\Sim", nullptr, "drive Q: is not mapped"},
        {"\\\\server\\share\\a.wav", nullptr, "UNC"},
        {"//server/share", nullptr, "UNC"},
        {"\\\\?\\D:\\Sim", nullptr, "device-namespace"},
        {"D:\\Sim\\NUL", nullptr, "names a device"},
        {"con.txt", nullptr, "names a device"},
        {"D:\\COM1\\a", nullptr, "names a device"},
        {"D:\\lpt9 .log", nullptr, "names a device"},
        {"D:\\Sim\\a?.wav", nullptr, "'?'"},
        {"D:\\Sim\\a:b", nullptr, "':'"},
        {"", nullptr, "empty"},
    };
    for (const Case& c : cases) {
        std::string reason;
        const std::optional<std::string> host_path = machine().host_path(c.path, &reason);
        if (c.host == nullptr) {
            EXPECT_FALSE(host_path.has_value()) << c.path << " -> " << host_path.value_or("");
            EXPECT_NE(reason.find(c.reason_part), std::string::npos) << c.path << ": " << reason;
        } else {
            ASSERT_TRUE(host_path.has_value()) << c.path << ": " << reason;
            EXPECT_EQ(*host_path, *c.host ? host(c.host) : root().string()) << c.path;
        }
    }
    EXPECT_EQ(machine().windows_path(host("Sim/Gauges")), "D:\\Sim\\Gauges");
    EXPECT_EQ(machine().windows_path(root().string()), "D:\\");
    EXPECT_EQ(machine().windows_path("/usr/lib"), "Z:\\usr\\lib") << "Z: holds the rest";
    machine().unmap_drive('Z');
    EXPECT_EQ(machine().windows_path("/usr/lib"), "");
    EXPECT_FALSE(machine().host_path("Z:\\usr").has_value());
}

// The drives keep each folder's listing: what the layer changes and what
// others change (a folder's time moving, or a folder changed so lately that
// its time may not move again) is found at once, without regard to case.
TEST_F(Drives, KeptListingsFollowEveryChangeToTheirFolders) {
    write_file("Sim/a.txt", "");
    const auto exists = [](const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; };
    const auto at = [&](const char* path) { return machine().host_path(path).value_or("(refused)"); };
    const auto an_hour_ago = [&](const char* folder) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, host(folder).c_str(), times, 0), 0);
    };
    an_hour_ago("Sim");
    ASSERT_TRUE(exists("D:\\SIM\\A.TXT"));  // the folders listed

    // The layer's own changes, found even where the folder's time does not
    // move (it is set back after each).
    ASSERT_TRUE(CreateDirectoryA("D:\\Sim\\Sub", nullptr));
    an_hour_ago("Sim");
    EXPECT_EQ(at("d:\\sim\\SUB"), host("Sim/Sub"));
    HANDLE file = CreateFileA("D:\\Sim\\Sub\\Made.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_TRUE(exists("D:\\sim\\sub\\made.TXT"));
    ASSERT_TRUE(MoveFileExA("D:\\Sim\\Sub", "D:\\Sim\\Moved", 0));
    an_hour_ago("Sim");
    EXPECT_FALSE(exists("D:\\Sim\\Sub\\Made.txt"));
    EXPECT_TRUE(exists("D:\\SIM\\MOVED\\MADE.TXT"));
    EXPECT_EQ(at("D:\\Sim\\moved\\made.txt"), host("Sim/Moved/Made.txt"));
    ASSERT_TRUE(DeleteFileA("D:\\Sim\\a.txt"));
    an_hour_ago("Sim");
    EXPECT_FALSE(exists("D:\\Sim\\A.txt"));
    EXPECT_EQ(at("D:\\Sim\\A.txt"), host("Sim/A.txt")) << "a missing name is kept as written";
    // A failed change leaves the listing as the folder is.
    EXPECT_FALSE(CreateDirectoryA("D:\\Sim\\Moved", nullptr));
    EXPECT_TRUE(exists("D:\\sim\\moved"));

    // Others' changes: in a folder changed lately, and in one whose time moves.
    write_file("Sim/Other.txt", "");
    EXPECT_EQ(at("D:\\Sim\\other.TXT"), host("Sim/Other.txt"));
    an_hour_ago("Sim");
    EXPECT_FALSE(exists("D:\\Sim\\Third.txt"));
    write_file("Sim/third.TXT", "");
    EXPECT_TRUE(exists("D:\\Sim\\Third.txt"));
    EXPECT_EQ(at("D:\\Sim\\Third.txt"), host("Sim/third.TXT"));
    // A folder on the way renamed by another: its old listing no longer leads.
    an_hour_ago("Sim");
    ASSERT_TRUE(exists("D:\\Sim\\Moved\\Made.txt"));
    std::filesystem::rename(host("Sim/Moved"), host("Sim/Renamed"));
    an_hour_ago("Sim");
    EXPECT_FALSE(exists("D:\\Sim\\Moved\\Made.txt"));
    EXPECT_TRUE(exists("D:\\Sim\\renamed\\made.txt"));
}

TEST_F(Drives, AfterResetOnlyZHoldsTheHostsRoot) {
    machine().reset();
    EXPECT_FALSE(machine().host_path("D:\\x").has_value());
    EXPECT_EQ(machine().host_path("Z:\\usr\\lib").value_or(""), "/usr/lib");
    EXPECT_EQ(machine().current_directory(), machine().windows_path(std::filesystem::current_path().string()));
    EXPECT_EQ(machine().current_directory().substr(0, 3), "Z:\\");
    EXPECT_EQ(machine().temp_path().back(), '\\');
    std::string reason;
    EXPECT_FALSE(machine().map_drive('E', host("missing"), &reason));
    EXPECT_NE(reason.find("is not a folder"), std::string::npos) << reason;
    EXPECT_FALSE(machine().map_drive('1', root().string(), &reason));
}

TEST_F(Drives, FolderAndFileFunctionsGiveTheKernelsErrors) {
    write_file("Sim/a.txt", "abc");
    std::filesystem::create_directories(host("Full/inside"));
    enum Function { create_directory, remove_directory, delete_file, attributes, set_current };
    struct Case {
        Function function;
        const char* path;
        DWORD result;  // TRUE/FALSE, or the attributes
        DWORD error;   // when it fails
    } cases[] = {
        {create_directory, "D:\\New", TRUE, 0},
        {create_directory, "d:\\new", FALSE, ERROR_ALREADY_EXISTS},
        {create_directory, "D:\\Sim\\a.txt", FALSE, ERROR_ALREADY_EXISTS},
        {create_directory, "D:\\Gone\\New", FALSE, ERROR_PATH_NOT_FOUND},
        {create_directory, "Q:\\New", FALSE, ERROR_PATH_NOT_FOUND},
        {create_directory, "\\\\server\\share\\New", FALSE, ERROR_BAD_NETPATH},
        {create_directory, "D:\\AUX", FALSE, ERROR_INVALID_NAME},
        {attributes, "D:\\new", FILE_ATTRIBUTE_DIRECTORY, 0},
        {attributes, "D:\\SIM\\A.TXT", FILE_ATTRIBUTE_ARCHIVE, 0},
        {attributes, "D:\\Sim\\b.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {attributes, "D:\\Gone\\b.txt", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {remove_directory, "D:\\Full", FALSE, ERROR_DIR_NOT_EMPTY},
        {remove_directory, "D:\\Sim\\a.txt", FALSE, ERROR_DIRECTORY},
        {remove_directory, "D:\\Gone", FALSE, ERROR_FILE_NOT_FOUND},
        {remove_directory, "D:\\", FALSE, ERROR_ACCESS_DENIED},
        {remove_directory, "D:\\New", TRUE, 0},
        {delete_file, "D:\\Full", FALSE, ERROR_ACCESS_DENIED},
        {delete_file, "D:\\Sim\\b.txt", FALSE, ERROR_FILE_NOT_FOUND},
        {delete_file, "D:\\Sim\\a.TXT", TRUE, 0},
        {attributes, "D:\\Sim\\a.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {set_current, "D:\\Gone", FALSE, ERROR_FILE_NOT_FOUND},
        {set_current, "D:\\Full\\inside", TRUE, 0},
        {remove_directory, "..\\inside", FALSE, ERROR_SHARING_VIOLATION},  // the current directory
    };
    for (const Case& c : cases) {
        SetLastError(0);
        DWORD result = 0;
        switch (c.function) {
            case create_directory: result = CreateDirectoryA(c.path, nullptr); break;
            case remove_directory: result = RemoveDirectoryA(c.path); break;
            case delete_file: result = DeleteFileA(c.path); break;
            case attributes: result = GetFileAttributesA(c.path); break;
            case set_current: result = SetCurrentDirectoryA(c.path); break;
        }
        EXPECT_EQ(result, c.result) << describe(machine().journal().back());
        if (c.error != 0) {
            EXPECT_EQ(GetLastError(), c.error) << describe(machine().journal().back());
        }
    }
    EXPECT_FALSE(exists("New"));
    EXPECT_FALSE(exists("Sim/a.txt"));
    EXPECT_EQ(machine().current_directory(), "D:\\Full\\inside");
}

TEST_F(Drives, CurrentAndTemporaryFolderFillBuffersAsWindowsDoes) {
    ASSERT_TRUE(CreateDirectoryA("D:\\Sim", nullptr));
    ASSERT_TRUE(SetCurrentDirectoryA("sim"));
    char buffer[MAX_PATH];
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 6u);
    EXPECT_STREQ(buffer, "D:\\Sim");
    std::strcpy(buffer, "untouched");
    EXPECT_EQ(GetCurrentDirectoryA(6, buffer), 7u) << "the size needed, terminator included";
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), 8u);
    EXPECT_STREQ(buffer, "D:\\Temp\\");
    EXPECT_EQ(GetTempPathA(0, nullptr), 9u);
}

TEST_F(Drives, TemporaryFileNamesAreUniqueAndCreated) {
    machine().set_clock_ns(0x1A2B * 1'000'000ull);  // the number starts from the clock's milliseconds
    char name[MAX_PATH];
    EXPECT_EQ(GetTempFileNameA("D:\\Temp\\", "Resource", 0, name), 0x1A2Bu);
    EXPECT_STREQ(name, "D:\\Temp\\Res1A2B.tmp");
    EXPECT_EQ(read_file("Temp/Res1A2B.tmp"), "") << "created empty";
    EXPECT_TRUE(exists("Temp/Res1A2B.tmp"));
    write_file("Temp/res1a2c.TMP", "taken");
    EXPECT_EQ(GetTempFileNameA("D:\\Temp", "Res", 0, name), 0x1A2Du) << "taken numbers are passed over";
    EXPECT_STREQ(name, "D:\\Temp\\Res1A2D.tmp");
    EXPECT_EQ(GetTempFileNameA("D:\\Temp", "R", 0x12345, name), 0x12345u) << "a given number: no file";
    EXPECT_STREQ(name, "D:\\Temp\\R2345.tmp");
    EXPECT_FALSE(exists("Temp/R2345.tmp"));
    EXPECT_EQ(GetTempFileNameA("D:\\Gone", "Res", 0, name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    const std::string long_path = "D:\\" + std::string(250, 'x');
    EXPECT_EQ(GetTempFileNameA(long_path.c_str(), "Res", 0, name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
}

TEST_F(Drives, FilesAreWrittenReadAndSharedByHandle) {
    HANDLE file =
        CreateFileA("D:\\Temp\\out.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    DWORD moved = 0;
    ASSERT_TRUE(WriteFile(file, "RIFF\0\1", 6, &moved, nullptr));
    EXPECT_EQ(moved, 6u);
    EXPECT_FALSE(ReadFile(file, nullptr, 0, &moved, nullptr)) << "opened for writing only";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(CreateFileA("D:\\Temp\\OUT.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE)
        << "the first handle shares nothing";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(DeleteFileA("D:\\Temp\\out.bin"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(GetFileSize(file, nullptr), 6u);
    ASSERT_TRUE(CloseHandle(file));
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(read_file("Temp/out.bin"), std::string("RIFF\0\1", 6));

    file = CreateFileA("D:\\Temp\\out.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char buffer[16] = {};
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &moved, nullptr));
    EXPECT_EQ(moved, 6u);
    EXPECT_EQ(std::memcmp(buffer, "RIFF\0\1", 6), 0);
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &moved, nullptr));
    EXPECT_EQ(moved, 0u) << "at the end";
    CloseHandle(file);

    struct Case {
        const char* path;
        DWORD disposition;
        DWORD error;  // 0: opens, with the last error ERROR_ALREADY_EXISTS when `existed`
        bool existed;
    } cases[] = {
        {"D:\\Temp\\out.bin", CREATE_NEW, ERROR_FILE_EXISTS, false},
        {"D:\\Temp\\out.bin", OPEN_ALWAYS, 0, true},
        {"D:\\Temp\\out.bin", CREATE_ALWAYS, 0, true},
        {"D:\\Temp\\other.bin", OPEN_EXISTING, ERROR_FILE_NOT_FOUND, false},
        {"D:\\Gone\\other.bin", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND, false},
        {"D:\\Temp", OPEN_EXISTING, ERROR_ACCESS_DENIED, false},
        {"D:\\Temp\\prn.bin", CREATE_ALWAYS, ERROR_INVALID_NAME, false},
        {"D:\\Temp\\new.bin", OPEN_ALWAYS, 0, false},
    };
    for (const Case& c : cases) {
        file = CreateFileA(c.path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
        if (c.error != 0) {
            EXPECT_EQ(file, INVALID_HANDLE_VALUE) << c.path << " " << c.disposition;
            EXPECT_EQ(GetLastError(), c.error) << c.path << " " << c.disposition;
            continue;
        }
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << c.path << " " << c.disposition;
        EXPECT_EQ(GetLastError(), c.existed ? static_cast<DWORD>(ERROR_ALREADY_EXISTS) : 0u) << c.path;
        CloseHandle(file);
    }
    EXPECT_EQ(read_file("Temp/out.bin"), "") << "CREATE_ALWAYS emptied it";
}

TEST_F(Drives, AMappedViewShowsTheFileAndHoldsItUntilUnmapped) {
    write_file("click.wav", "RIFF----WAVEfmt ");
    HANDLE file = CreateFileA("D:\\click.wav", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr)
        << "the file is read-only here";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 64, nullptr), nullptr) << "larger than the file";
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    CloseHandle(file);  // the mapping holds the file
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 4096, 0), nullptr) << "not on the allocation granularity";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MAPPED_ALIGNMENT));
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 17), nullptr) << "past the mapping's end";
    const auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    CloseHandle(mapping);  // the view holds it now
    EXPECT_EQ(std::string(view, 16), "RIFF----WAVEfmt ");
    EXPECT_FALSE(DeleteFileA("D:\\click.wav"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(CreateFileA("D:\\click.wav", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE)
        << "a mapped file cannot be cut";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_USER_MAPPED_FILE));
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
    EXPECT_TRUE(DeleteFileA("D:\\click.wav"));

    // A writable mapping grows its file, and what the view writes reaches it.
    file = CreateFileA("D:\\grow.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr) << "an empty file";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
    mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 8, nullptr);
    ASSERT_NE(mapping, nullptr);
    auto* bytes = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(bytes, nullptr);
    std::memcpy(bytes, "12345678", 8);
    EXPECT_TRUE(UnmapViewOfFile(bytes));
    CloseHandle(mapping);
    CloseHandle(file);
    EXPECT_EQ(read_file("grow.bin"), "12345678");
}

TEST_F(Drives, RelativePathsAreFormedFromTheTextsAlone) {
    struct Case {
        const char* from;
        DWORD from_attributes;
        const char* to;
        DWORD to_attributes;
        const char* relative;  // null: FALSE
    } cases[] = {
        {"D:\\Sim", FILE_ATTRIBUTE_DIRECTORY, "D:\\Sim\\Sound\\tune.mp3", FILE_ATTRIBUTE_NORMAL, ".\\Sound\\tune.mp3"},
        {"D:\\Sim", FILE_ATTRIBUTE_DIRECTORY, "D:\\Sim\\a.wav", FILE_ATTRIBUTE_NORMAL, ".\\a.wav"},
        {"d:\\SIM\\Flights", FILE_ATTRIBUTE_DIRECTORY, "D:\\sim\\Music\\a.wav", FILE_ATTRIBUTE_NORMAL,
         "..\\Music\\a.wav"},
        {"D:\\A\\B\\C", FILE_ATTRIBUTE_DIRECTORY, "D:\\A\\D\\E", FILE_ATTRIBUTE_DIRECTORY, "..\\..\\D\\E"},
        {"D:\\Sim", FILE_ATTRIBUTE_DIRECTORY, "D:\\Sim\\Sound\\", FILE_ATTRIBUTE_DIRECTORY, ".\\Sound\\"},
        {"D:\\Sim", FILE_ATTRIBUTE_DIRECTORY, "D:\\Sim", FILE_ATTRIBUTE_DIRECTORY, "."},
        {"D:\\Sim\\settings.dat", FILE_ATTRIBUTE_NORMAL, "D:\\Sim\\a.wav", FILE_ATTRIBUTE_NORMAL, ".\\a.wav"},
        {"D:\\Sim\\Sim", FILE_ATTRIBUTE_DIRECTORY, "D:\\Sim\\Sim", FILE_ATTRIBUTE_NORMAL, "..\\Sim"},
        {"D:\\", FILE_ATTRIBUTE_DIRECTORY, "D:\\a.wav", FILE_ATTRIBUTE_NORMAL, ".\\a.wav"},
        {"D:\\Sim", FILE_ATTRIBUTE_DIRECTORY, "E:\\Music\\a.wav", FILE_ATTRIBUTE_NORMAL, nullptr},
        {"D:\\Sim", FILE_ATTRIBUTE_DIRECTORY, "No file assigned.", FILE_ATTRIBUTE_NORMAL, nullptr},
        {"Sim", FILE_ATTRIBUTE_DIRECTORY, "Sim\\a.wav", FILE_ATTRIBUTE_NORMAL, ".\\a.wav"},  // a common first name
        {"Sim", FILE_ATTRIBUTE_DIRECTORY, "Music\\a.wav", FILE_ATTRIBUTE_NORMAL, nullptr},       // no common prefix
    };
    for (const Case& c : cases) {
        char relative[MAX_PATH];
        std::strcpy(relative, "junk");
        const BOOL made = PathRelativePathToA(relative, c.from, c.from_attributes, c.to, c.to_attributes);
        EXPECT_EQ(made, c.relative != nullptr ? TRUE : FALSE) << c.from << " -> " << c.to;
        EXPECT_STREQ(relative, c.relative != nullptr ? c.relative : "") << c.from << " -> " << c.to;
    }
    const std::string long_path = "D:\\" + std::string(MAX_PATH, 'x');
    char relative[MAX_PATH];
    EXPECT_FALSE(PathRelativePathToA(relative, "D:\\", FILE_ATTRIBUTE_DIRECTORY, long_path.c_str(), 0));
}

TEST_F(Drives, TheShellsExistenceChecksLookOnTheDrive) {
    write_file("Sim/Sound/tune.mp3", "ID3");
    ASSERT_TRUE(SetCurrentDirectoryA("D:\\Sim"));
    EXPECT_TRUE(PathFileExistsA(".\\Sound\\TUNE.mp3"));
    EXPECT_TRUE(PathFileExistsA("D:\\Sim\\Sound"));
    EXPECT_FALSE(PathFileExistsA(".\\Sound\\gone.mp3"));
    EXPECT_FALSE(PathFileExistsA("Q:\\Sound"));
    EXPECT_EQ(PathIsDirectoryA(".\\sound\\"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(PathIsDirectoryA(".\\Sound\\tune.mp3"), FALSE);
    EXPECT_EQ(PathIsDirectoryA(".\\Gone\\"), FALSE);
}

TEST_F(Drives, AnsiTextBecomesUtf16) {
    struct Case {
        UINT code_page;
        DWORD flags;
        const char* text;
        int size;
        std::u16string wide;  // empty: fails with `error`
        DWORD error;
    } cases[] = {
        {CP_ACP, MB_PRECOMPOSED, "D:\\Music\\caf\xE9.mp3", -1, std::u16string(u"D:\\Music\\caf\u00E9.mp3") + u'\0', 0},
        {CP_ACP, 0, "\x80\x93\x9F\x81", 4, u"\u20AC\u201C\u0178\u0081", 0},  // Windows-1252, undefined bytes kept
        {CP_ACP, 0, "ab\0cd", 5, std::u16string(u"ab\0cd", 5), 0},
        {CP_UTF8, 0, "caf\xC3\xA9 \xF0\x9F\x8E\xB5", -1, std::u16string(u"caf\u00E9 \U0001F3B5") + u'\0', 0},
        {CP_UTF8, MB_ERR_INVALID_CHARS, "a\xE9", 2, u"", ERROR_NO_UNICODE_TRANSLATION},
        {CP_UTF8, MB_PRECOMPOSED, "a", 1, u"", ERROR_INVALID_FLAGS},
        {CP_OEMCP, 0, "a", 1, u"", ERROR_INVALID_PARAMETER},
        {CP_ACP, 0, "a", 0, u"", ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        const int needed = MultiByteToWideChar(c.code_page, c.flags, c.text, c.size, nullptr, 0);
        WCHAR wide[64];
        const int written = MultiByteToWideChar(c.code_page, c.flags, c.text, c.size, wide, 64);
        if (c.wide.empty()) {
            EXPECT_EQ(written, 0) << c.text;
            EXPECT_EQ(GetLastError(), c.error) << c.text;
            continue;
        }
        EXPECT_EQ(needed, static_cast<int>(c.wide.size())) << c.text;
        ASSERT_EQ(written, static_cast<int>(c.wide.size())) << c.text;
        EXPECT_EQ(std::u16string(wide, static_cast<std::size_t>(written)), c.wide) << c.text;
    }
    WCHAR small[3] = {u'x', u'x', u'x'};
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcd", -1, small, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small[0], u'x') << "nothing written unless all of it fits";
}

}  // namespace
}  // namespace winsim::testing

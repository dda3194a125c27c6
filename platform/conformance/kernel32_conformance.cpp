// kernel32: folders, files, temporary files and text conversion, with the
// last-error values Windows documents for each refusal.
#include <cstring>
#include <string>

#include "platform/conformance/conformance_fixture.h"

namespace conformance {
namespace {

using Kernel32 = ConformanceTest;

TEST_F(Kernel32, FolderAndFileFunctionsGiveTheirLastErrors) {
    write_file("a.txt", "abc");
    ASSERT_TRUE(CreateDirectoryA(path("Full").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(path("Full\\inside").c_str(), nullptr));
    enum Function { create_directory, remove_directory, delete_file, attributes, set_current };
    struct Case {
        Function function;
        const char* name;  // in the case's folder
        DWORD result;      // TRUE/FALSE, or the attributes
        DWORD error;       // when it fails
    } cases[] = {
        {create_directory, "New", TRUE, 0},
        {create_directory, "NEW", FALSE, ERROR_ALREADY_EXISTS},
        {create_directory, "a.txt", FALSE, ERROR_ALREADY_EXISTS},
        {create_directory, "Gone\\New", FALSE, ERROR_PATH_NOT_FOUND},
        {attributes, "new", FILE_ATTRIBUTE_DIRECTORY, 0},
        {attributes, "Gone.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {attributes, "Gone\\b.txt", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {remove_directory, "Full", FALSE, ERROR_DIR_NOT_EMPTY},
        {remove_directory, "a.txt", FALSE, ERROR_DIRECTORY},
        {remove_directory, "Gone", FALSE, ERROR_FILE_NOT_FOUND},
        {remove_directory, "New", TRUE, 0},
        {delete_file, "Full", FALSE, ERROR_ACCESS_DENIED},
        {delete_file, "b.txt", FALSE, ERROR_FILE_NOT_FOUND},
        {delete_file, "Gone\\b.txt", FALSE, ERROR_PATH_NOT_FOUND},
        {delete_file, "A.TXT", TRUE, 0},
        {attributes, "a.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {set_current, "Gone", FALSE, ERROR_FILE_NOT_FOUND},
        {set_current, "Full\\inside", TRUE, 0},
    };
    for (const Case& c : cases) {
        const std::string name = path(c.name);
        SetLastError(0);
        DWORD result = 0;
        switch (c.function) {
            case create_directory: result = CreateDirectoryA(name.c_str(), nullptr); break;
            case remove_directory: result = RemoveDirectoryA(name.c_str()); break;
            case delete_file: result = DeleteFileA(name.c_str()); break;
            case attributes: result = GetFileAttributesA(name.c_str()); break;
            case set_current: result = SetCurrentDirectoryA(name.c_str()); break;
        }
        EXPECT_EQ(result, c.result) << c.function << " " << c.name;
        if (c.error != 0) {
            EXPECT_EQ(GetLastError(), c.error) << c.function << " " << c.name;
        }
    }
    char current[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryA(sizeof current, current);
    EXPECT_EQ(std::string(current), path("Full\\inside"));
    EXPECT_EQ(length, std::strlen(current));
    EXPECT_EQ(GetCurrentDirectoryA(3, current), path("Full\\inside").size() + 1)
        << "a buffer too small: the size it needs, terminator included";
}

TEST_F(Kernel32, AFileAttributeSaysWhatItIs) {
    write_file("a.txt", "abc");
    EXPECT_NE(GetFileAttributesA(path("a.txt").c_str()) & FILE_ATTRIBUTE_ARCHIVE, 0u);
    EXPECT_EQ(GetFileAttributesA(path("a.txt").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(GetFileAttributesA((folder() + "\\").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY))
        << "a trailing backslash names the folder";
}

TEST_F(Kernel32, AFileIsWrittenReadAndSharedByHandle) {
    const std::string name = path("out.bin");
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "a new file";
    DWORD moved = 0;
    ASSERT_TRUE(WriteFile(file, "RIFF\0\1", 6, &moved, nullptr));
    EXPECT_EQ(moved, 6u);
    char byte = 0;
    EXPECT_FALSE(ReadFile(file, &byte, 1, &moved, nullptr)) << "opened for writing only";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE)
        << "the first handle shares nothing";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(DeleteFileA(name.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(GetFileSize(file, nullptr), 6u);
    ASSERT_TRUE(CloseHandle(file));

    file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE second = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(second, INVALID_HANDLE_VALUE) << "two readers that share reading";
    EXPECT_EQ(CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE)
        << "a writer the readers do not share with";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(second);
    char buffer[16] = {};
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &moved, nullptr));
    EXPECT_EQ(moved, 6u);
    EXPECT_EQ(std::memcmp(buffer, "RIFF\0\1", 6), 0);
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &moved, nullptr));
    EXPECT_EQ(moved, 0u) << "at the end a read succeeds with nothing";
    EXPECT_FALSE(WriteFile(file, "x", 1, &moved, nullptr)) << "opened for reading only";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ASSERT_TRUE(CloseHandle(file));
}

TEST_F(Kernel32, CreateFileTakesItsDispositions) {
    write_file("out.bin", "twelve bytes");
    ASSERT_TRUE(CreateDirectoryA(path("Folder").c_str(), nullptr));
    struct Case {
        const char* name;
        DWORD disposition;
        DWORD error;  // 0: opens, with the last error ERROR_ALREADY_EXISTS when `existed`
        bool existed;
    } cases[] = {
        {"out.bin", CREATE_NEW, ERROR_FILE_EXISTS, false},
        {"OUT.BIN", OPEN_EXISTING, 0, false},
        {"out.bin", OPEN_ALWAYS, 0, true},
        {"out.bin", CREATE_ALWAYS, 0, true},
        {"other.bin", OPEN_EXISTING, ERROR_FILE_NOT_FOUND, false},
        {"other.bin", TRUNCATE_EXISTING, ERROR_FILE_NOT_FOUND, false},
        {"Gone\\other.bin", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND, false},
        {"Gone\\other.bin", OPEN_EXISTING, ERROR_PATH_NOT_FOUND, false},
        {"Folder", OPEN_EXISTING, ERROR_ACCESS_DENIED, false},
        {"Folder", CREATE_ALWAYS, ERROR_ACCESS_DENIED, false},
        {"new.bin", OPEN_ALWAYS, 0, false},
        {"fresh.bin", CREATE_NEW, 0, false},
    };
    for (const Case& c : cases) {
        SetLastError(12345);
        HANDLE file = CreateFileA(path(c.name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0,
                                  nullptr);
        if (c.error != 0) {
            EXPECT_EQ(file, INVALID_HANDLE_VALUE) << c.name << " " << c.disposition;
            EXPECT_EQ(GetLastError(), c.error) << c.name << " " << c.disposition;
            if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
            continue;
        }
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << c.name << " " << c.disposition << ": error " << GetLastError();
        if (c.disposition != OPEN_EXISTING) {
            EXPECT_EQ(GetLastError(), c.existed ? static_cast<DWORD>(ERROR_ALREADY_EXISTS) : 0u)
                << c.name << " " << c.disposition;
        }
        CloseHandle(file);
    }
    EXPECT_EQ(read_file("out.bin"), "") << "CREATE_ALWAYS emptied it";
    EXPECT_NE(GetFileAttributesA(path("fresh.bin").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Kernel32, AClosedHandleIsInvalid) {
    HANDLE file = CreateFileA(path("a.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CloseHandle(file));
    SetLastError(0);
    DWORD moved = 0;
    EXPECT_FALSE(WriteFile(file, "x", 1, &moved, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetFileSize(file, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Kernel32, TheTemporaryPathIsAFolderEndingInABackslash) {
    char temp[MAX_PATH] = {};
    const DWORD length = GetTempPathA(sizeof temp, temp);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(length, std::strlen(temp));
    EXPECT_EQ(temp[length - 1], '\\');
    EXPECT_EQ(GetFileAttributesA(temp) & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    char small[2] = {'x', 'x'};
    EXPECT_EQ(GetTempPathA(sizeof small, small), length + 1) << "a buffer too small: the size it needs";
    EXPECT_EQ(GetTempPathA(0, nullptr), length + 1);
}

TEST_F(Kernel32, TemporaryFileNamesAreMadeUniqueOrAsGiven) {
    char name[MAX_PATH] = {};
    const UINT first = GetTempFileNameA(folder().c_str(), "Resource", 0, name);
    ASSERT_NE(first, 0u);
    const std::string prefix = path("Res");
    EXPECT_EQ(std::string(name).substr(0, prefix.size()), prefix) << "three characters of the prefix: " << name;
    EXPECT_EQ(std::string(name).substr(std::strlen(name) - 4), ".tmp") << name;
    EXPECT_NE(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES) << "a unique name is created, empty";
    char second[MAX_PATH] = {};
    const UINT next = GetTempFileNameA((folder() + "\\").c_str(), "Resource", 0, second);
    EXPECT_NE(next, 0u);
    EXPECT_STRNE(second, name) << "the file made first is passed over";

    EXPECT_EQ(GetTempFileNameA(folder().c_str(), "R", 0x2345, name), 0x2345u) << "a given number";
    EXPECT_EQ(std::string(name), path("R2345.tmp"));
    EXPECT_EQ(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES) << "a given number makes no file";

    EXPECT_EQ(GetTempFileNameA(path("Gone").c_str(), "Res", 0, name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

// Only the low 16 bits of a given number name the file; the function
// returns the number as given.
TEST_F(Kernel32, AGivenTemporaryNumberIsReturnedAsGiven) {
    char name[MAX_PATH] = {};
    EXPECT_EQ(GetTempFileNameA(folder().c_str(), "R", 0x12345, name), 0x12345u);
    EXPECT_EQ(std::string(name), path("R2345.tmp"));
}

// UTF-8 takes no flag but MB_ERR_INVALID_CHARS.
TEST_F(Kernel32, Utf8RefusesOtherFlags) {
    WCHAR wide[8];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wide, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST_F(Kernel32, AnsiTextBecomesUtf16) {
    struct Case {
        UINT code_page;
        DWORD flags;
        const char* text;
        int size;
        std::basic_string<WCHAR> wide;  // empty: fails with `error`
        DWORD error;
    } cases[] = {
        {CP_ACP, MB_PRECOMPOSED, "caf\xE9.mp3", -1, {'c', 'a', 'f', 0xE9, '.', 'm', 'p', '3', 0}, 0},
        {CP_ACP, 0, "\x80\x93\x9F", 3, {0x20AC, 0x201C, 0x0178}, 0},
        {CP_ACP, 0, "ab\0cd", 5, {'a', 'b', 0, 'c', 'd'}, 0},
        {CP_UTF8, 0, "caf\xC3\xA9 \xF0\x9F\x8E\xB5", -1, {'c', 'a', 'f', 0xE9, ' ', 0xD83C, 0xDFB5, 0}, 0},
        {CP_UTF8, MB_ERR_INVALID_CHARS, "a\xE9", 2, {}, ERROR_NO_UNICODE_TRANSLATION},
        {CP_ACP, 0, "a", 0, {}, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        const int needed = MultiByteToWideChar(c.code_page, c.flags, c.text, c.size, nullptr, 0);
        WCHAR wide[64];
        SetLastError(0);
        const int written = MultiByteToWideChar(c.code_page, c.flags, c.text, c.size, wide, 64);
        if (c.wide.empty()) {
            EXPECT_EQ(written, 0) << c.text;
            EXPECT_EQ(GetLastError(), c.error) << c.text;
            continue;
        }
        EXPECT_EQ(needed, static_cast<int>(c.wide.size())) << c.text;
        ASSERT_EQ(written, static_cast<int>(c.wide.size())) << c.text;
        EXPECT_TRUE(std::basic_string<WCHAR>(wide, static_cast<std::size_t>(written)) == c.wide) << c.text;
    }
    WCHAR small[3] = {'x', 'x', 'x'};
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcd", -1, small, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace
}  // namespace conformance

// The simulated kernel's modules and resources, as a module or the host
// reaches them through the Windows names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/sim/machine/machine.h"
#include "platform/windows_api.h"

namespace {

const std::string probe_path = std::string(TEST_GAUGE_DIR) + "/probe700.so";

TEST(SimulatedKernel, LoadsCountsAndFreesModules) {
    HMODULE module = LoadLibraryA(probe_path.c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(LoadLibraryA(probe_path.c_str()), module) << "a second load returns the same module";
    EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(module, "Linkage")), nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "DllMain")), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    // The module's name is its host path on Z:, the drive onto the host's root.
    std::string windows_name = "Z:" + probe_path;
    std::replace(windows_name.begin(), windows_name.end(), '/', '\\');
    char name[MAX_PATH];
    DWORD length = GetModuleFileNameA(module, name, sizeof name);
    EXPECT_EQ(std::string(name), windows_name);
    EXPECT_EQ(length, windows_name.size());
    // A name that does not fit is cut, terminated, and reported.
    char short_name[8];
    EXPECT_EQ(GetModuleFileNameA(module, short_name, sizeof short_name), sizeof short_name);
    EXPECT_EQ(std::string(short_name), windows_name.substr(0, 7));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The machine may be told another name for it, as a script places a module on a drive.
    winsim::Machine::instance().set_module_file_name(probe_path, "D:\\Sim\\Gauges\\Radio.GAU");
    length = GetModuleFileNameA(module, name, sizeof name);
    EXPECT_EQ(std::string(name), "D:\\Sim\\Gauges\\Radio.GAU");
    EXPECT_EQ(length, 23u);
    winsim::Machine::instance().reset();
    GetModuleFileNameA(module, name, sizeof name);
    EXPECT_EQ(std::string(name), windows_name) << "reset() forgets the names it was told";

    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(FreeLibrary(module)) << "freed once per load, then gone";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    EXPECT_EQ(LoadLibraryA((std::string(TEST_GAUGE_DIR) + "/no_such_module.so").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    char message[256];
    ASSERT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0,
                             message, sizeof message, nullptr),
              0u);
    EXPECT_NE(std::string(message).find("no_such_module.so"), std::string::npos) << message;
}

TEST(SimulatedKernel, FindsResourcesByNumberAndByName) {
    HMODULE module = LoadLibraryA(probe_path.c_str());
    ASSERT_NE(module, nullptr);
    struct Case {
        const char* what;
        LPCSTR name;
        LPCSTR type;
        DWORD size;  // 0: not found
    } cases[] = {
        {"bitmap by number, without its file header", MAKEINTRESOURCEA(100), RT_BITMAP, 0xFFFFFFFF},
        {"bitmap by \"#100\"", "#100", RT_BITMAP, 0xFFFFFFFF},
        {"data by name", "PROBE_DATA", RT_RCDATA, 11},
        {"names compare without case", "probe_data", RT_RCDATA, 11},
        {"a missing number", MAKEINTRESOURCEA(101), RT_BITMAP, 0},
        {"the right name under another type", "PROBE_DATA", RT_BITMAP, 0},
    };
    for (const Case& c : cases) {
        HRSRC resource = FindResourceA(module, c.name, c.type);
        if (c.size == 0) {
            EXPECT_EQ(resource, nullptr) << c.what;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND)) << c.what;
            continue;
        }
        ASSERT_NE(resource, nullptr) << c.what;
        const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, resource)));
        ASSERT_NE(bytes, nullptr) << c.what;
        const DWORD size = SizeofResource(module, resource);
        if (c.size != 0xFFFFFFFF) {
            EXPECT_EQ(size, c.size) << c.what;
            EXPECT_EQ(std::memcmp(bytes, "eleven byte", 11), 0) << c.what;
        } else {
            ASSERT_GE(size, 40u) << c.what;
            EXPECT_EQ(bytes[0], 40) << c.what << ": starts with the 40-byte info header";
            EXPECT_EQ(bytes[4], 15) << c.what << ": the heading mark is 15 wide";
        }
    }
    EXPECT_TRUE(FreeLibrary(module));
}

// A folder where a resource file should be is no resource: FindResourceA
// fails with the reason, and nothing is thrown into the module that asked.
TEST(SimulatedKernel, AFolderInPlaceOfAResourceIsNotFound) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("winsim-folder-resource-" + std::to_string(getpid()));
    fs::create_directories(folder / "probe700.res" / "10" / "FOLDER_ENTRY");
    fs::copy_file(probe_path, folder / "probe700.so");
    HMODULE module = LoadLibraryA((folder / "probe700.so").c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(FindResourceA(module, "FOLDER_ENTRY", RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    char message[512];
    ASSERT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0,
                             message, sizeof message, nullptr),
              0u);
    EXPECT_NE(std::string(message).find("is not a file"), std::string::npos) << message;
    EXPECT_TRUE(FreeLibrary(module));
    fs::remove_all(folder);
}

}  // namespace

// The simulated kernel's modules and resources, as a module or the host
// reaches them through the Windows names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sim/kernel32/resource_pack.h"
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

// The probe's resources as FindResourceA gives them, whichever form holds them.
void expect_probe_resources(HMODULE module, const std::string& form) {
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
        const std::string what = form + ": " + c.what;
        HRSRC resource = FindResourceA(module, c.name, c.type);
        if (c.size == 0) {
            EXPECT_EQ(resource, nullptr) << what;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND)) << what;
            continue;
        }
        ASSERT_NE(resource, nullptr) << what;
        const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, resource)));
        ASSERT_NE(bytes, nullptr) << what;
        const DWORD size = SizeofResource(module, resource);
        if (c.size != 0xFFFFFFFF) {
            EXPECT_EQ(size, c.size) << what;
            EXPECT_EQ(std::memcmp(bytes, "eleven byte", 11), 0) << what;
        } else {
            ASSERT_GE(size, 40u) << what;
            EXPECT_EQ(bytes[0], 40) << what << ": starts with the 40-byte info header";
            EXPECT_EQ(bytes[4], 15) << what << ": the heading mark is 15 wide";
        }
    }
}

// The built probe's resources come from its pack.
TEST(SimulatedKernel, FindsResourcesByNumberAndByName) {
    ASSERT_TRUE(std::filesystem::is_regular_file(std::string(TEST_GAUGE_DIR) + "/probe700.res/pack"));
    HMODULE module = LoadLibraryA(probe_path.c_str());
    ASSERT_NE(module, nullptr);
    expect_probe_resources(module, "pack");
    EXPECT_TRUE(FreeLibrary(module));
}

// A copy of the probe in a folder of its own, with its resource folder;
// removed with the folder.
class ProbeCopy {
public:
    explicit ProbeCopy(const std::string& name)
        : folder_(std::filesystem::temp_directory_path() / ("winsim-" + name + "-" + std::to_string(getpid()))) {
        namespace fs = std::filesystem;
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::copy_file(probe_path, folder_ / "probe700.so");
        fs::copy(std::string(TEST_GAUGE_DIR) + "/probe700.res", folder_ / "probe700.res", fs::copy_options::recursive);
    }
    ~ProbeCopy() { std::filesystem::remove_all(folder_); }
    std::string module() const { return (folder_ / "probe700.so").string(); }
    std::filesystem::path pack() const { return folder_ / "probe700.res" / "pack"; }
    void write_pack(const std::vector<std::uint8_t>& bytes) const {
        std::filesystem::remove_all(pack());
        std::ofstream file(pack(), std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::filesystem::path folder_;
};

std::string last_error_text() {
    char message[512];
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0,
                       message, sizeof message, nullptr) == 0)
        return {};
    return message;
}

// Without a pack the resource folder's files are read, with the same answers.
TEST(SimulatedKernel, FindsResourcesInTheResourceFolderWithoutAPack) {
    const ProbeCopy copy("folder-resources");
    std::filesystem::remove(copy.pack());
    HMODULE module = LoadLibraryA(copy.module().c_str());
    ASSERT_NE(module, nullptr);
    expect_probe_resources(module, "folder");
    EXPECT_TRUE(FreeLibrary(module));
}

// The pack is the module's resources: what it holds is served, bitmaps
// without their file header, and what it does not hold is not found even
// when the folder has a file of that name (and stays not found).
TEST(SimulatedKernel, ServesResourcesFromThePackAlone) {
    const ProbeCopy copy("packed-resources");
    std::vector<std::uint8_t> bitmap(14 + 40, 0);
    bitmap[0] = 'B';
    bitmap[1] = 'M';
    bitmap[14] = 40;
    bitmap[18] = 9;
    copy.write_pack(winsim::resource_pack_bytes({{"2/100", bitmap}, {"10/PACKED", {'p', 'k'}}}));
    HMODULE module = LoadLibraryA(copy.module().c_str());
    ASSERT_NE(module, nullptr);

    HRSRC packed = FindResourceA(module, "packed", RT_RCDATA);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(SizeofResource(module, packed), 2u);
    EXPECT_EQ(std::memcmp(LockResource(LoadResource(module, packed)), "pk", 2), 0);
    HRSRC heading = FindResourceA(module, MAKEINTRESOURCEA(100), RT_BITMAP);
    ASSERT_NE(heading, nullptr);
    ASSERT_EQ(SizeofResource(module, heading), 40u);
    const auto* info = static_cast<const unsigned char*>(LockResource(LoadResource(module, heading)));
    EXPECT_EQ(info[0], 40);
    EXPECT_EQ(info[4], 9) << "the pack's bitmap, not the folder's";
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(info) % 8, 0u) << "the info header is aligned";
    EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(100), RT_BITMAP), heading) << "found once, kept";

    for (int time = 0; time < 2; ++time) {
        EXPECT_EQ(FindResourceA(module, "PROBE_DATA", RT_RCDATA), nullptr) << "only in the folder";
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
        EXPECT_NE(last_error_text().find("10/PROBE_DATA"), std::string::npos) << last_error_text();
    }
    EXPECT_TRUE(FreeLibrary(module));
}

// A pack that cannot be taken refuses the module, as a broken resource
// section refuses an image, naming the pack and why; none of the module's
// code runs.
TEST(SimulatedKernel, RefusesAModuleWhosePackIsBroken) {
    const ProbeCopy copy("broken-pack");
    std::vector<std::uint8_t> data_past_end = winsim::resource_pack_bytes({{"10/DATA", {1, 2, 3}}});
    data_past_end.pop_back();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;  // empty: a folder in the pack's place
        const char* reason;
    } cases[] = {
        {"a pack cut short", data_past_end, "resource 0: its data (3 bytes at"},
        {"no pack at all", {'M', 'Z', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "no WSRP signature"},
        {"a folder in its place", {}, "is not a file"},
    };
    for (const Case& c : cases) {
        if (c.bytes.empty()) {
            std::filesystem::remove(copy.pack());
            std::filesystem::create_directory(copy.pack());
        } else {
            copy.write_pack(c.bytes);
        }
        EXPECT_EQ(LoadLibraryA(copy.module().c_str()), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT)) << c.what;
        const std::string text = last_error_text();
        EXPECT_NE(text.find("probe700.res/pack"), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << c.what << ": " << text;
    }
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

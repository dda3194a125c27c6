// shlwapi: relative paths formed from the texts alone, and the existence
// checks that look at the files.
#include <cstring>
#include <string>

#include "platform/conformance/conformance_fixture.h"

namespace conformance {
namespace {

using Shlwapi = ConformanceTest;

TEST(ShlwapiPaths, RelativePathsAreFormedFromTheTextsAlone) {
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
        {"Sim", FILE_ATTRIBUTE_DIRECTORY, "Sim\\a.wav", FILE_ATTRIBUTE_NORMAL, ".\\a.wav"},
        {"Sim\\Flights", FILE_ATTRIBUTE_DIRECTORY, "Sim\\Music\\a.wav", FILE_ATTRIBUTE_NORMAL, "..\\Music\\a.wav"},
        {"Sim", FILE_ATTRIBUTE_DIRECTORY, "Music\\a.wav", FILE_ATTRIBUTE_NORMAL, nullptr},
    };
    for (const Case& c : cases) {
        char relative[MAX_PATH];
        std::strcpy(relative, "junk");
        const BOOL made = PathRelativePathToA(relative, c.from, c.from_attributes, c.to, c.to_attributes);
        EXPECT_EQ(made, c.relative != nullptr ? TRUE : FALSE) << c.from << " -> " << c.to;
        EXPECT_STREQ(relative, c.relative != nullptr ? c.relative : "") << c.from << " -> " << c.to;
    }
}

TEST_F(Shlwapi, ExistenceChecksLookAtTheFiles) {
    ASSERT_TRUE(CreateDirectoryA(path("Sound").c_str(), nullptr));
    write_file("Sound\\tune.mp3", "ID3");
    ASSERT_TRUE(SetCurrentDirectoryA(folder().c_str()));
    EXPECT_TRUE(PathFileExistsA(".\\Sound\\TUNE.mp3")) << "relative to the current directory, without case";
    EXPECT_TRUE(PathFileExistsA(path("Sound").c_str()));
    EXPECT_FALSE(PathFileExistsA(".\\Sound\\gone.mp3"));
    EXPECT_FALSE(PathFileExistsA(path("Gone\\gone.mp3").c_str()));
    EXPECT_EQ(PathIsDirectoryA(".\\sound\\"), static_cast<BOOL>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(PathIsDirectoryA(path("Sound").c_str()), static_cast<BOOL>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(PathIsDirectoryA(".\\Sound\\tune.mp3"), FALSE);
    EXPECT_EQ(PathIsDirectoryA(".\\Gone\\"), FALSE);
}

}  // namespace
}  // namespace conformance

// A host folder's names as the simulated drives list them (host_io's
// list_folder) and find them (FolderListings): every name of every length,
// whatever the host's records pad them to, and the names found without case.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sim/machine/folder_listings.h"
#include "platform/sim/machine/host_io.h"

namespace winsim::testing {
namespace {

class FolderNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "winsim-names-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
    std::string make_folder(const std::string& name, const std::vector<std::string>& files) const {
        const std::filesystem::path folder = root_ / name;
        std::filesystem::create_directory(folder);
        for (const std::string& file : files) std::ofstream(folder / file).put('x');
        return folder.string();
    }
    static void set_time(const std::string& folder, std::time_t seconds_ago) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - seconds_ago, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
    }

    std::filesystem::path root_;
};

std::vector<std::string> every_length() {
    std::vector<std::string> names;
    for (std::size_t length = 1; length <= 255; ++length)
        names.push_back(std::string(length, static_cast<char>('a' + length % 26)));
    // Names that start as "." and ".." do, which are listed.
    for (const char* dotted : {".a", "..b", "...", ".hidden"}) names.push_back(dotted);
    return names;
}

std::vector<std::string> many_short(std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t n = 0; n < count; ++n) names.push_back("entry-" + std::to_string(n) + ".txt");
    return names;
}

TEST_F(FolderNamesTest, AFolderIsListedWithEveryNameAndNoneOfItsOwn) {
    const struct Case {
        const char* what;
        std::vector<std::string> names;
    } cases[] = {
        {"names of every length, around the records' 8-byte padding", every_length()},
        {"more records than the first read takes", many_short(3000)},
        {"an empty folder", {}},
    };
    int folder = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const std::string path = make_folder("folder-" + std::to_string(folder++), each.names);
        host_io::FolderNames listed;
        listed.add("held before");  // replaced by the listing
        ASSERT_TRUE(host_io::list_folder(path, &listed));
        ASSERT_EQ(listed.starts.size(), listed.count());
        ASSERT_EQ(listed.lengths.size(), listed.count());
        std::vector<std::string> names;
        for (std::size_t place = 0; place < listed.count(); ++place) {
            const std::string_view name = listed.name(place);
            ASSERT_LE(listed.starts[place] + name.size(), listed.text.size() - 1);
            EXPECT_EQ(listed.text[listed.starts[place] + name.size()], '\0') << name;
            EXPECT_EQ(static_cast<unsigned char>(listed.lengths[place]), std::min<std::size_t>(name.size(), 255));
            names.emplace_back(name);
        }
        std::vector<std::string> expected = each.names;
        std::sort(expected.begin(), expected.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, expected);
    }
}

TEST_F(FolderNamesTest, AFolderThatCannotBeReadIsNotListed) {
    std::ofstream(root_ / "file").put('x');
    const struct Case {
        const char* path;
        int error;
    } cases[] = {{"missing", ENOENT}, {"file", ENOTDIR}, {"missing/below", ENOENT}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.path);
        host_io::FolderNames listed;
        listed.add("held before");
        errno = 0;
        EXPECT_FALSE(host_io::list_folder((root_ / each.path).string(), &listed));
        EXPECT_EQ(errno, each.error);
        EXPECT_EQ(listed.count(), 0u);
    }
}

TEST_F(FolderNamesTest, NamesAreFoundWithoutCaseTheExactOneFirst) {
    const std::string longest(255, 'L');
    std::string longest_lower(255, 'l');
    const std::string folder =
        make_folder("Sim", {"Radio.CFG", "abc", "ABC", "aBc", longest, "entry-1.txt", "entry-2.txt"});
    set_time(folder, 7200);
    FolderListings listings;
    const auto found = [&](const std::string& name) {
        const FolderListings::Found answer = listings.find(folder, name, FolderListings::Check::folder_time);
        EXPECT_FALSE(answer.folder_missing);
        return answer.name.value_or("(none)");
    };
    const struct Case {
        std::string looked_for, found;
    } cases[] = {
        {"radio.cfg", "Radio.CFG"},
        {"abc", "abc"},      // the exact name
        {"aBc", "aBc"},
        {"Abc", "ABC"},      // else the first in name order
        {longest_lower, longest},
        {"ENTRY-2.TXT", "entry-2.txt"},
        {"radio.cf", "(none)"},
        {"entry-3.txt", "(none)"},
    };
    for (const Case& each : cases) EXPECT_EQ(found(each.looked_for), each.found) << each.looked_for;

    // Renamed by another to a name that differs only in case: found as the
    // folder holds it once the folder's time moves.
    std::filesystem::rename(std::filesystem::path(folder) / "Radio.CFG", std::filesystem::path(folder) / "RADIO.cfg");
    set_time(folder, 3600);
    EXPECT_EQ(found("radio.cfg"), "RADIO.cfg");
    EXPECT_EQ(found("Radio.CFG"), "RADIO.cfg");
    std::filesystem::remove(std::filesystem::path(folder) / "abc");
    set_time(folder, 1800);
    EXPECT_EQ(found("abc"), "ABC");

    EXPECT_TRUE(listings.find((root_ / "none").string(), "a", FolderListings::Check::folder_time).folder_missing);
}

}  // namespace
}  // namespace winsim::testing

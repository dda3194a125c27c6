// The modules' resource scripts and the generator agree: the scripts name,
// besides files kept next to them, exactly the files the generator writes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "artwork.h"
#include "test_files.h"

namespace fs = std::filesystem;

TEST(ResourceScripts, NameExactlyTheFilesTheGeneratorWrites) {
    const std::vector<fs::path> scripts = artgen_test::module_resource_scripts();
    std::set<std::string> script_names;
    for (const fs::path& rc : scripts) script_names.insert(rc.filename().string());
    for (const char* module : {"wind.rc", "wayfix.rc", "radio.rc"}) {
        EXPECT_TRUE(script_names.contains(module)) << module << " was not found";
    }

    std::set<std::string> named;
    for (const fs::path& rc : scripts) {
        for (const artgen_test::ScriptLine& line : artgen_test::read_resource_script(rc)) {
            // A file beside the script is the module's own, not artwork.
            if (!fs::exists(rc.parent_path() / line.file)) named.insert(line.file);
        }
    }
    const fs::path& out = artgen_test::generated_artwork();
    std::set<std::string> written;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(out)) {
        if (entry.is_regular_file()) written.insert(entry.path().lexically_relative(out).generic_string());
    }
    EXPECT_EQ(named, written);
    EXPECT_TRUE(artgen::catalogue_differences(std::vector<std::string>(named.begin(), named.end())).empty());
}

TEST(CatalogueDifferences, NamesWhatEitherSideLacks) {
    std::vector<std::string> all;
    for (const artgen::ArtFile& file : artgen::artwork_catalogue()) all.push_back(file.path);
    EXPECT_TRUE(artgen::catalogue_differences(all).empty());

    std::vector<std::string> repeated = all;  // a file named by two scripts is still one file
    repeated.push_back(all.front());
    EXPECT_TRUE(artgen::catalogue_differences(repeated).empty());

    std::vector<std::string> changed;
    for (const std::string& path : all) {
        if (path != "radio/click.wav") changed.push_back(path);
    }
    changed.push_back("radio/9999.bmp");
    EXPECT_EQ(artgen::catalogue_differences(changed),
              (std::vector<std::string>{"radio/9999.bmp is named but not generated",
                                        "radio/click.wav is generated but not named"}));
}

// A fresh simulated machine for each test: reset, with drive D: mapped onto
// a new host folder (removed afterwards) that is also the current directory,
// and D:\Temp as the temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/sim/machine/machine.h"

namespace winsim::testing {

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "winsim-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = std::filesystem::canonical(pattern);
        machine().reset();
        std::string reason;
        ASSERT_TRUE(machine().map_drive('D', root_.string(), &reason)) << reason;
        ASSERT_TRUE(machine().set_current_directory("D:\\"));
        std::filesystem::create_directory(root_ / "Temp");
        machine().set_temp_path("D:\\Temp");
    }

    void TearDown() override {
        machine().reset();
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }

    static Machine& machine() { return Machine::instance(); }

    // The host path of a name below the mapped folder ("Music/a.wav").
    std::string host(const std::string& relative) const { return (root_ / relative).string(); }
    const std::filesystem::path& root() const { return root_; }

    void write_file(const std::string& relative, const std::string& content) const {
        std::filesystem::create_directories(std::filesystem::path(host(relative)).parent_path());
        std::ofstream(host(relative), std::ios::binary) << content;
    }
    std::string read_file(const std::string& relative) const {
        std::ifstream file(host(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::string& relative) const { return std::filesystem::exists(host(relative)); }

    // The journal as lines, from `first` on (0-based).
    static std::vector<std::string> journal_lines(std::size_t first = 0) {
        std::vector<std::string> lines;
        const std::vector<JournalEntry> entries = machine().journal();
        for (std::size_t i = first; i < entries.size(); ++i) lines.push_back(describe(entries[i]));
        return lines;
    }

private:
    std::filesystem::path root_;
};

}  // namespace winsim::testing

// A radio settings file with all twelve presets assigned, for the radio's
// benches: the file beside a module copy, or the in-process settings file.
#pragma once

#include <filesystem>
#include <vector>

namespace radio_bench {

// The settings file's name beside a module on the simulated machine: its
// file name with ".dat" added (".gau" becomes ".dat"; a Linux module ends
// in ".so"), in lower case as the radio forms it.
std::filesystem::path settings_file_beside(const std::filesystem::path& module);

// Writes `settings` (a radio settings file) with the twelve presets
// assigned to copies of `sound` made in `folder`/Sound, named by their
// Windows paths on the simulated machine, then that folder, 80 and 20
// percent. Returns the sounds' host paths.
std::vector<std::filesystem::path> write_twelve_preset_settings(const std::filesystem::path& settings,
                                                                const std::filesystem::path& folder,
                                                                const std::filesystem::path& sound);

}  // namespace radio_bench

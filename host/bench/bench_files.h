// The files the benchmarks work on: temporary folders, copies of gauge
// modules (the radio keeps its settings file beside its module, so it runs
// on a copy that no test shares) and the lines of a text file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace host::bench {

// A new folder under the system's temporary folder, removed with all it
// holds when the object goes.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& stem);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Copies the module NAME.so of `from` and its resource folder NAME.res into
// `to`; returns the copy's path. Throws when the module is not there.
std::filesystem::path copy_module(const std::filesystem::path& from, const std::string& name,
                                  const std::filesystem::path& to);

// Lines of a text file, without their CR LF or LF endings.
std::vector<std::string> text_lines(const std::filesystem::path& file);

}  // namespace host::bench

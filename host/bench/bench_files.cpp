#include "host/bench/bench_files.h"

#include <cstdlib>
#include <fstream>

#include "host/host_error.h"

namespace host::bench {

TemporaryFolder::TemporaryFolder(const std::string& stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw HostError("cannot make a temporary folder " + pattern);
    path_ = std::filesystem::canonical(pattern);
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path copy_module(const std::filesystem::path& from, const std::string& name,
                                  const std::filesystem::path& to) {
    const std::filesystem::path module = from / (name + ".so");
    if (!std::filesystem::is_regular_file(module)) throw HostError("no module " + module.string());
    std::filesystem::create_directories(to);
    std::filesystem::copy_file(module, to / module.filename(), std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path resources = from / (name + ".res");
    if (std::filesystem::is_directory(resources))
        std::filesystem::copy(resources, to / resources.filename(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return to / module.filename();
}

std::vector<std::string> text_lines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace host::bench

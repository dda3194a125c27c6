#include "host/bench/bench_files.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "host/host_error.h"
#include "platform/sim/machine/machine.h"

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

std::filesystem::path settings_file_beside(const std::filesystem::path& module) {
    std::string name = module.filename().string();
    if (name.size() >= 4) {
        std::string ending = name.substr(name.size() - 4);
        for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ending == ".gau") name.resize(name.size() - 4);
    }
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return module.parent_path() / (name + ".dat");
}

std::vector<std::filesystem::path> write_twelve_preset_settings(const std::filesystem::path& settings,
                                                                const std::filesystem::path& folder,
                                                                const std::filesystem::path& sound) {
    const winsim::Machine& machine = winsim::Machine::instance();
    const std::filesystem::path sounds = folder / "Sound";
    std::filesystem::create_directories(sounds);
    std::vector<std::filesystem::path> files;
    std::ofstream out(settings, std::ios::binary);
    for (int slot = 0; slot < 12; ++slot) {
        const std::string name = "tune" + std::to_string(slot + 1) + ".wav";
        const std::filesystem::path file = sounds / name;
        std::filesystem::copy_file(sound, file, std::filesystem::copy_options::overwrite_existing);
        files.push_back(file);
        out << name << "\r\n" << machine.windows_path(file.string()) << "\r\n";
    }
    out << machine.windows_path(sounds.string()) << "\\\r\n 80\r\n 20\r\n";
    if (!out.flush()) throw HostError("cannot write " + settings.string());
    return files;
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

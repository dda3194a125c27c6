#include "radio/bench/twelve_presets.h"

#include <cctype>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/sim/machine/machine.h"

namespace radio_bench {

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
    if (!out.flush()) throw std::runtime_error("cannot write " + settings.string());
    return files;
}

}  // namespace radio_bench

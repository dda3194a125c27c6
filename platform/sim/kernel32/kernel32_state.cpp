#include "platform/sim/kernel32/kernel32_state.h"

#include "platform/sim/machine/drives.h"
#include "platform/sim/machine/host_io.h"

namespace winsim {
namespace {

std::string normal_host_path(const std::string& path) { return host_io::absolute(path); }

}  // namespace

void Kernel32State::name_module(const std::string& host_path, const std::string& windows_path) {
    module_names_[normal_host_path(host_path)] = windows_path;
}

std::string Kernel32State::module_file_name(const std::string& host_path) const {
    const std::string path = normal_host_path(host_path);
    auto found = module_names_.find(path);
    return found != module_names_.end() ? found->second : z_drive_path(path);
}

void Kernel32State::reset() {
    objects.reset();
    module_names_.clear();
}

}  // namespace winsim

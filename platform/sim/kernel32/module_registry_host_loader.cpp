// The table of loaded modules on the Windows host, where the host's own
// loader loads them (the real LoadLibraryA, with their real resources): the
// host hands each one to the machine, which names a call's module by the
// image that holds its return address.
#include <filesystem>

#include "platform/sim/kernel32/module_registry.h"
#include "platform/sim/machine/host_io.h"
#include "platform/sim/machine/machine.h"

namespace winsim {

void ModuleRegistry::adopt(HMODULE handle, const std::string& path) {
    std::lock_guard guard(mutex_);
    for (auto& module : modules_) {
        if (module->library == handle) {
            module->path = path;
            return;
        }
    }
    auto module = std::make_unique<LoadedModule>();
    module->library = handle;
    module->path = path;
    module->references = 1;
    modules_.push_back(std::move(module));
}

LoadedModule* ModuleRegistry::find(HMODULE handle) {
    for (auto& module : modules_)
        if (module->library == handle) return module.get();
    return nullptr;
}

std::string ModuleRegistry::module_name_at(const void* address) {
    std::lock_guard guard(mutex_);
    if (modules_.empty() || address == nullptr) return {};
    void* image = host_io::module_at(address);
    if (image == nullptr) return {};
    for (auto& module : modules_)
        if (module->library == image) return std::filesystem::path(module->path).filename().string();
    return {};
}

void Machine::adopt_module(void* module_handle) {
    const std::string path = host_io::module_path(module_handle);
    if (!path.empty()) ModuleRegistry::instance().adopt(static_cast<HMODULE>(module_handle), path);
}

}  // namespace winsim

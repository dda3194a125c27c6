// Module loading over dlopen (the Linux host): LoadLibraryA, FreeLibrary,
// GetProcAddress, and the table of the modules loaded.
#include <dlfcn.h>

#include <filesystem>

#include "platform/sim/include/kernel32.h"
#include "platform/sim/kernel32/module_registry.h"
#include "platform/sim/machine/machine_state.h"
#include "platform/sim/machine/ansi_text.h"
#include "platform/sim/machine/call.h"

namespace winsim {

std::string resource_directory_for(const std::string& module_path) {
    std::filesystem::path path(module_path);
    path.replace_extension(".res");
    return path.string();
}

LoadedModule* ModuleRegistry::load(const std::string& file_name, DWORD* error_code, std::string* detail) {
    std::error_code error;
    std::string path = std::filesystem::absolute(file_name, error).lexically_normal().string();
    if (error) path = file_name;

    std::lock_guard guard(mutex_);
    for (auto& module : modules_) {
        if (module->path == path) {
            ++module->references;
            return module.get();
        }
    }
    if (!std::filesystem::exists(path)) {
        *error_code = ERROR_MOD_NOT_FOUND;
        *detail = path + ": no such file";
        return nullptr;
    }
    // The resources come with the image: a module whose pack is refused is
    // refused as an image with a broken resource section would be, before
    // any of its code runs.
    const std::string resource_directory = resource_directory_for(path);
    std::optional<ResourcePack> pack;
    if (!resource_pack_read(resource_directory, &pack, detail)) {
        *error_code = ERROR_BAD_EXE_FORMAT;
        return nullptr;
    }
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        *error_code = ERROR_BAD_EXE_FORMAT;
        *detail = reason != nullptr ? reason : path;
        return nullptr;
    }
    auto module = std::make_unique<LoadedModule>();
    module->library = library;
    module->path = path;
    module->resource_directory = resource_directory;
    module->pack = std::move(pack);
    module->references = 1;
    modules_.push_back(std::move(module));
    names_at_.clear();
    return modules_.back().get();
}

LoadedModule* ModuleRegistry::find(HMODULE handle) {
    for (auto& module : modules_)
        if (reinterpret_cast<HMODULE>(module.get()) == handle) return module.get();
    return nullptr;
}

bool ModuleRegistry::release(HMODULE handle) {
    std::lock_guard guard(mutex_);
    for (auto it = modules_.begin(); it != modules_.end(); ++it) {
        if (reinterpret_cast<HMODULE>(it->get()) != handle) continue;
        if (--(*it)->references == 0) {
            dlclose((*it)->library);
            modules_.erase(it);
            names_at_.clear();
        }
        return true;
    }
    return false;
}

std::string ModuleRegistry::module_name_at(const void* address) {
    std::lock_guard guard(mutex_);
    if (modules_.empty() || address == nullptr) return {};
    if (auto known = names_at_.find(address); known != names_at_.end()) return known->second;
    std::string name;
    Dl_info info;
    if (dladdr(address, &info) != 0 && info.dli_fname != nullptr)
        for (auto& module : modules_)
            if (module->path == info.dli_fname) name = std::filesystem::path(module->path).filename().string();
    names_at_.emplace(address, name);
    return name;
}

}  // namespace winsim

using winsim::Call;
using winsim::ModuleRegistry;
namespace arg = winsim::arg;

extern "C" {

// The host loads modules by their host paths; a path with a drive letter
// is a Windows path and goes through the machine's drives.
HMODULE WINAPI LoadLibraryA(LPCSTR file_name) {
    Call call("LoadLibraryA", {arg::text(file_name)});
    if (call.injected()) return call.fails_as_planned<HMODULE>(nullptr);
    if (file_name == nullptr) return call.fails<HMODULE>(nullptr, ERROR_MOD_NOT_FOUND);
    std::string path = file_name;
    if (path.size() >= 2 && path[1] == ':') {
        winsim::ResolvedPath resolved;
        {
            winsim::MachineLock machine;
            resolved = machine->drives.resolve(winsim::ansi_to_utf8(file_name));
        }
        if (!resolved.ok) return call.fails_explained<HMODULE>(nullptr, ERROR_MOD_NOT_FOUND, resolved.reason);
        path = resolved.host;
    }
    DWORD error = ERROR_SUCCESS;
    std::string detail;
    winsim::LoadedModule* module = ModuleRegistry::instance().load(path, &error, &detail);
    if (module == nullptr) return call.fails_explained<HMODULE>(nullptr, error, detail);
    return call.returns(reinterpret_cast<HMODULE>(module));
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    Call call("FreeLibrary", {arg::handle(module)});
    if (call.injected()) return call.fails_as_planned(FALSE);
    if (ModuleRegistry::instance().release(module)) return call.returns(TRUE);
    return call.fails(FALSE, ERROR_INVALID_HANDLE);
}

FARPROC WINAPI GetProcAddress(HMODULE handle, LPCSTR proc_name) {
    Call call("GetProcAddress", {arg::handle(handle), arg::resource(proc_name)});
    if (call.injected()) return call.fails_as_planned<FARPROC>(nullptr);
    auto& registry = ModuleRegistry::instance();
    std::lock_guard guard(registry.lock());
    winsim::LoadedModule* module = registry.find(handle);
    if (module == nullptr) return call.fails<FARPROC>(nullptr, ERROR_INVALID_HANDLE);
    // Exports by ordinal do not exist in a shared object.
    if (proc_name == nullptr || IS_INTRESOURCE(proc_name)) return call.fails<FARPROC>(nullptr, ERROR_PROC_NOT_FOUND);
    void* symbol = dlsym(module->library, proc_name);
    if (symbol == nullptr)
        return call.fails_explained<FARPROC>(nullptr, ERROR_PROC_NOT_FOUND,
                                             std::string("no export named ") + proc_name);
    return call.returns(reinterpret_cast<FARPROC>(symbol));
}

}  // extern "C"

// The simulated kernel's table of loaded modules. A module handle is the
// address of its entry, which lives until the last FreeLibrary.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sim/include/windows_types.h"
#include "platform/sim/kernel32/resource_pack.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/host_threads.h"

namespace winsim {

// One resource of a module, kept in memory for the module's life, as a
// mapped resource section would be: its bytes in the module's pack, or read
// once from its file in the resource directory into `file`.
struct Resource {
    std::span<const std::uint8_t> data;
    std::vector<std::uint8_t> file;
};

struct LoadedModule {
    void* library = nullptr;  // dlopen handle; on the Windows host the module handle
    std::string path;         // absolute path of the shared object
    std::string resource_directory;
    // The resources packed in one file, read at load; without a pack, each
    // is read from its own file in the resource directory.
    std::optional<ResourcePack> pack;
    int references = 0;
    std::map<std::string, std::unique_ptr<Resource>> resources;  // by "TYPE/NAME"
    std::map<std::string, std::string> missing_resources;         // looked for and not found, with why
};

class ModuleRegistry {
public:
    static ModuleRegistry& instance();

    // Null with the error and why when the module cannot be loaded.
    LoadedModule* load(const std::string& path, DWORD* error, std::string* detail);
    bool release(HMODULE module);
    // The Windows host: a module its own loader loaded, known from now on by
    // its handle (a module loaded later at the same address takes the entry
    // over). Its resources stay the loader's.
    void adopt(HMODULE module, const std::string& path);
    LoadedModule* find(HMODULE module);
    // The file name ("probe700.so") of the loaded module whose code holds
    // `address`, or empty when none does.
    std::string module_name_at(const void* address);

    // Recursive: a module's constructors and destructors, run by dlopen and
    // dlclose while the table is held, may call the simulated layer.
    RecursiveMutex& lock() { return mutex_; }

private:
    RecursiveMutex mutex_;
    std::vector<std::unique_ptr<LoadedModule>> modules_;
    // module_name_at by address: every simulated call asks it with its return
    // address, and dladdr is slow. Cleared whenever a module comes or goes.
    std::unordered_map<const void*, std::string> names_at_;
};

// The resource directory that stands in for a module's resource section:
// beside "name.so" the folder "name.res", holding TYPE/NAME files where a
// numeric type or id is written as its number and a text name in upper case.
std::string resource_directory_for(const std::string& module_path);
// The pack in `directory` read whole (resource_pack.h): true with the pack,
// or with none when the folder holds no pack; false with why when a pack is
// there but cannot be read or is refused.
bool resource_pack_read(const std::string& directory, std::optional<ResourcePack>* pack, std::string* reason);
std::string resource_key(LPCSTR type, LPCSTR name);
bool is_bitmap_type(LPCSTR type);

}  // namespace winsim

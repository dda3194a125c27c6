// Module names: GetModuleFileNameA over the table of loaded modules, which
// the Linux host fills through LoadLibraryA and the Windows host with the
// modules its own loader loaded.
#include <cstring>
#include <string>

#include "platform/sim/include/kernel32.h"
#include "platform/sim/kernel32/kernel32_state.h"
#include "platform/sim/kernel32/module_registry.h"
#include "platform/sim/machine/ansi_text.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/host_io.h"

namespace winsim {

ModuleRegistry& ModuleRegistry::instance() {
    static ModuleRegistry* const registry = new ModuleRegistry;
    return *registry;
}

}  // namespace winsim

using winsim::Call;
using winsim::ModuleRegistry;
namespace arg = winsim::arg;

extern "C" {

// A module's name is its Windows path: the one the machine was told for it,
// else its host path on Z:. The null handle names the program.
DWORD WINAPI GetModuleFileNameA(HMODULE handle, LPSTR file_name, DWORD size) {
    Call call("GetModuleFileNameA", {arg::handle(handle), arg::number(size)});
    if (call.injected()) return call.fails_as_planned<DWORD>(0);
    std::string host_path;
    if (handle == nullptr) {
        host_path = winsim::host_io::program_path();
    } else {
        auto& registry = ModuleRegistry::instance();
        std::lock_guard guard(registry.lock());
        winsim::LoadedModule* module = registry.find(handle);
        if (module == nullptr) return call.fails<DWORD>(0, ERROR_MOD_NOT_FOUND);
        host_path = module->path;
    }
    if (size == 0 || file_name == nullptr) return call.fails<DWORD>(0, ERROR_INSUFFICIENT_BUFFER);
    std::string windows_name;
    {
        winsim::Kernel32Lock kernel;
        windows_name = kernel->module_file_name(host_path);
    }
    const std::string name = winsim::utf8_to_ansi(windows_name);
    // As on Windows: a name that does not fit is cut and terminated, and the
    // call returns the buffer size with ERROR_INSUFFICIENT_BUFFER.
    if (name.size() >= size) {
        std::memcpy(file_name, name.data(), size - 1);
        file_name[size - 1] = '\0';
        return call.fails(size, ERROR_INSUFFICIENT_BUFFER, {arg::number(size), arg::text(file_name, size)});
    }
    std::memcpy(file_name, name.c_str(), name.size() + 1);
    winsim::set_last_error(ERROR_SUCCESS);
    const auto length = static_cast<DWORD>(name.size());
    return call.returns(length, {arg::number(length), arg::text(file_name, size)});
}

}  // extern "C"

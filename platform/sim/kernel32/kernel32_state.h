// The simulated kernel's state on the machine: the objects behind the
// kernel handles modules hold (files, mappings and their views) and the
// Windows names the control plane gave loaded modules.
#pragma once

#include <map>
#include <string>

#include "platform/sim/kernel32/kernel_objects.h"
#include "platform/sim/machine/machine_state.h"

namespace winsim {

struct Kernel32State {
    KernelObjects objects;

    // From now on GetModuleFileNameA gives `windows_path` for the module
    // loaded from `host_path`.
    void name_module(const std::string& host_path, const std::string& windows_path);
    // The Windows path GetModuleFileNameA gives for a module loaded from
    // `host_path`: the name it was given, else its path on Z:.
    std::string module_file_name(const std::string& host_path) const;

    void reset();
    static Kernel32State& held(MachineState& machine);

private:
    std::map<std::string, std::string> module_names_;  // normal host path of a module -> its Windows file name
};

using Kernel32Lock = DllLock<Kernel32State>;

}  // namespace winsim

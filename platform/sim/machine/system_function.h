// A function of the Windows host's own system, for a simulated function that
// journals a call and takes the fault plan but leaves the work to the system
// (Windows host only): `system_function<decltype(&PostMessageA)>("user32.dll",
// "PostMessageA")`. The layer's own name for the function is another there
// (windows_host_names.h), so the system's is looked up by its name.
#pragma once

#include "platform/sim/machine/host_io.h"

namespace winsim {

template <class Function>
Function system_function(const char* library, const char* name) {
    return reinterpret_cast<Function>(host_io::system_function(library, name));
}

}  // namespace winsim

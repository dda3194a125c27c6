// Pointing a loaded module's imports at the host (Windows build): the host
// sees a module's calls of chosen system functions first, as the modal
// windows do with MessageBoxA and the machine link with ExitProcess and exit.
#pragma once

#include "platform/windows_api.h"

namespace host {

// Points every import address table entry of `module` for `library`!`function`
// at `replacement`; `original` receives the address the entries held (left
// as it was when they pointed at `replacement` already). Entries imported by
// ordinal are found by the address they hold. Returns how many entries now
// lead to `replacement`. `library` is a DLL's name with or without ".dll",
// in any case.
int patch_imports(HMODULE module, const char* library, const char* function, void* replacement, void** original);

}  // namespace host

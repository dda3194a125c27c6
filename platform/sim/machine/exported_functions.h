// What the Windows host binds a module's imports to when a script runs on
// the simulated machine: each simulated function by the DLL a module
// imports it from and its Windows name, with its address. The functions have
// the Windows calling convention (stdcall, the C runtime's cdecl), so an
// import table entry can hold them as it holds the real ones. This header
// names no Windows type, so that the host, built against the real Windows
// headers, includes it beside them.
#pragma once

#include <span>

namespace winsim {

struct ExportedFunction {
    const char* library;   // "winmm", as a module's import names it without ".dll"
    const char* function;  // "mciSendStringA"
    void* address;
};

std::span<const ExportedFunction> exported_functions();

}  // namespace winsim

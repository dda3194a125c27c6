// A module's resources on the Windows host: its real resource section, which
// the system's loader mapped, so each call is journalled and takes the fault
// plan as the simulated kernel's calls over resource folders do (the same
// arguments), and the system finds and gives the resource.
#include "platform/sim/include/kernel32.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/host_io.h"
#include "platform/sim/machine/system_function.h"

using winsim::Call;
namespace arg = winsim::arg;

namespace {

template <class Function>
Function kernel32(const char* name) {
    return winsim::system_function<Function>("kernel32.dll", name);
}

DWORD system_error() { return static_cast<DWORD>(winsim::host_io::last_system_error()); }

}  // namespace

extern "C" {

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    Call call("FindResourceA", {arg::handle(module), arg::resource(name), arg::resource(type)});
    if (call.injected()) return call.fails_as_planned<HRSRC>(nullptr);
    if (name == nullptr || type == nullptr) return call.fails<HRSRC>(nullptr, ERROR_RESOURCE_NAME_NOT_FOUND);
    static const auto system = kernel32<decltype(&FindResourceA)>("FindResourceA");
    HRSRC resource = system(module, name, type);
    return resource != nullptr ? call.returns(resource) : call.fails<HRSRC>(nullptr, system_error());
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource) {
    Call call("LoadResource", {arg::handle(module), arg::handle(resource)});
    if (call.injected()) return call.fails_as_planned<HGLOBAL>(nullptr);
    if (resource == nullptr) return call.fails<HGLOBAL>(nullptr, ERROR_RESOURCE_NAME_NOT_FOUND);
    static const auto system = kernel32<decltype(&LoadResource)>("LoadResource");
    HGLOBAL loaded = system(module, resource);
    return loaded != nullptr ? call.returns(loaded) : call.fails<HGLOBAL>(nullptr, system_error());
}

LPVOID WINAPI LockResource(HGLOBAL resource_data) {
    Call call("LockResource", {arg::handle(resource_data)}, winsim::Errors::own);
    if (call.injected() || resource_data == nullptr) return call.returns<LPVOID>(nullptr);
    static const auto system = kernel32<decltype(&LockResource)>("LockResource");
    return call.returns(system(resource_data));
}

DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource) {
    Call call("SizeofResource", {arg::handle(module), arg::handle(resource)});
    if (call.injected()) return call.fails_as_planned<DWORD>(0);
    if (resource == nullptr) return call.fails<DWORD>(0, ERROR_RESOURCE_NAME_NOT_FOUND);
    static const auto system = kernel32<decltype(&SizeofResource)>("SizeofResource");
    const DWORD size = system(module, resource);
    return size != 0 ? call.returns(size) : call.fails<DWORD>(0, system_error());
}

}  // extern "C"

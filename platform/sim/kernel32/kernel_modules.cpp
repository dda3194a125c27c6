// Module loading over dlopen: LoadLibraryA, FreeLibrary, GetProcAddress,
// GetModuleFileNameA, plus the thread's last error and its message text.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/sim/include/kernel32.h"
#include "platform/sim/kernel32/kernel32_state.h"
#include "platform/sim/kernel32/module_registry.h"
#include "platform/sim/machine/ansi_text.h"
#include "platform/sim/machine/call.h"

namespace winsim {
namespace {

thread_local DWORD last_error = ERROR_SUCCESS;
thread_local std::string last_error_detail;

// The host path of the program itself, for GetModuleFileNameA(NULL).
std::string program_path() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string("/");
}

}  // namespace

void set_last_error(DWORD code, std::string detail) {
    last_error = code;
    last_error_detail = std::move(detail);
}

ModuleRegistry& ModuleRegistry::instance() {
    static ModuleRegistry* const registry = new ModuleRegistry;
    return *registry;
}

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
    module->resource_directory = resource_directory_for(path);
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

// A module's name is its Windows path: the one the machine was told for it,
// else its host path on Z:. The null handle names the program.
DWORD WINAPI GetModuleFileNameA(HMODULE handle, LPSTR file_name, DWORD size) {
    Call call("GetModuleFileNameA", {arg::handle(handle), arg::number(size)});
    if (call.injected()) return call.fails_as_planned<DWORD>(0);
    std::string host_path;
    if (handle == nullptr) {
        host_path = winsim::program_path();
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

DWORD WINAPI GetLastError() {
    Call call("GetLastError", {}, winsim::Errors::none);
    return call.returns(winsim::last_error);
}

void WINAPI SetLastError(DWORD error) {
    Call call("SetLastError", {arg::number(error)}, winsim::Errors::none);
    winsim::set_last_error(error);
    call.returns_void();
}

DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD message_id, DWORD language_id, LPSTR buffer, DWORD size,
                            va_list*) {
    Call call("FormatMessageA", {arg::hex(flags), arg::handle(source), arg::number(message_id),
                                 arg::number(language_id), arg::number(size)});
    if (call.injected()) return call.fails_as_planned<DWORD>(0);
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr || size == 0)
        return call.fails<DWORD>(0, ERROR_INVALID_PARAMETER);
    const char* text = "Unknown error.";
    switch (message_id) {
        case ERROR_SUCCESS: text = "The operation completed successfully."; break;
        case ERROR_FILE_NOT_FOUND: text = "The system cannot find the file specified."; break;
        case ERROR_PATH_NOT_FOUND: text = "The system cannot find the path specified."; break;
        case ERROR_ACCESS_DENIED: text = "Access is denied."; break;
        case ERROR_INVALID_HANDLE: text = "The handle is invalid."; break;
        case ERROR_SHARING_VIOLATION:
            text = "The process cannot access the file because it is being used by another process.";
            break;
        case ERROR_FILE_EXISTS: text = "The file exists."; break;
        case ERROR_INVALID_PARAMETER: text = "The parameter is incorrect."; break;
        case ERROR_INSUFFICIENT_BUFFER: text = "The data area passed to a system call is too small."; break;
        case ERROR_INVALID_NAME: text = "The filename, directory name, or volume label syntax is incorrect."; break;
        case ERROR_MOD_NOT_FOUND: text = "The specified module could not be found."; break;
        case ERROR_PROC_NOT_FOUND: text = "The specified procedure could not be found."; break;
        case ERROR_DIR_NOT_EMPTY: text = "The directory is not empty."; break;
        case ERROR_ALREADY_EXISTS: text = "Cannot create a file when that file already exists."; break;
        case ERROR_BAD_EXE_FORMAT: text = "The module is not a valid library for this machine."; break;
        case ERROR_DIRECTORY: text = "The directory name is invalid."; break;
        case ERROR_RESOURCE_TYPE_NOT_FOUND: text = "The specified resource type cannot be found."; break;
        case ERROR_RESOURCE_NAME_NOT_FOUND: text = "The specified resource name cannot be found."; break;
    }
    std::string message = text;
    if (message_id == winsim::last_error && !winsim::last_error_detail.empty())
        message += " (" + winsim::last_error_detail + ")";
    const int written = std::snprintf(buffer, size, "%s", message.c_str());
    if (written < 0) return call.fails<DWORD>(0, ERROR_INVALID_PARAMETER);
    const auto length = static_cast<DWORD>(written < static_cast<int>(size) ? written : static_cast<int>(size) - 1);
    return call.returns(length, {arg::number(length), arg::text(buffer, size)});
}

}  // extern "C"

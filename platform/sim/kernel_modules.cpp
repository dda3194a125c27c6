// Module loading over dlopen: LoadLibraryA, FreeLibrary, GetProcAddress,
// GetModuleFileNameA, plus the thread's last error and its message text.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/sim/kernel32.h"
#include "platform/sim/module_registry.h"

namespace winsim {
namespace {

thread_local DWORD last_error = ERROR_SUCCESS;
thread_local std::string last_error_detail;

}  // namespace

void set_last_error(DWORD code, std::string detail) {
    last_error = code;
    last_error_detail = std::move(detail);
}

ModuleRegistry& ModuleRegistry::instance() {
    static ModuleRegistry registry;
    return registry;
}

std::string resource_directory_for(const std::string& module_path) {
    std::filesystem::path path(module_path);
    path.replace_extension(".res");
    return path.string();
}

LoadedModule* ModuleRegistry::load(const std::string& file_name) {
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
        set_last_error(ERROR_MOD_NOT_FOUND, path + ": no such file");
        return nullptr;
    }
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        set_last_error(ERROR_BAD_EXE_FORMAT, reason != nullptr ? reason : path);
        return nullptr;
    }
    auto module = std::make_unique<LoadedModule>();
    module->library = library;
    module->path = path;
    module->resource_directory = resource_directory_for(path);
    module->references = 1;
    modules_.push_back(std::move(module));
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
        }
        return true;
    }
    return false;
}

}  // namespace winsim

using winsim::ModuleRegistry;

extern "C" {

HMODULE WINAPI LoadLibraryA(LPCSTR file_name) {
    if (file_name == nullptr) {
        winsim::set_last_error(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(ModuleRegistry::instance().load(file_name));
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    if (ModuleRegistry::instance().release(module)) return TRUE;
    winsim::set_last_error(ERROR_INVALID_HANDLE);
    return FALSE;
}

FARPROC WINAPI GetProcAddress(HMODULE handle, LPCSTR proc_name) {
    auto& registry = ModuleRegistry::instance();
    std::lock_guard guard(registry.lock());
    winsim::LoadedModule* module = registry.find(handle);
    if (module == nullptr || proc_name == nullptr || IS_INTRESOURCE(proc_name)) {
        winsim::set_last_error(module == nullptr ? ERROR_INVALID_HANDLE : ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* symbol = dlsym(module->library, proc_name);
    if (symbol == nullptr) {
        winsim::set_last_error(ERROR_PROC_NOT_FOUND, std::string("no export named ") + proc_name);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

DWORD WINAPI GetModuleFileNameA(HMODULE handle, LPSTR file_name, DWORD size) {
    auto& registry = ModuleRegistry::instance();
    std::lock_guard guard(registry.lock());
    winsim::LoadedModule* module = registry.find(handle);
    if (module == nullptr) {
        winsim::set_last_error(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (size == 0 || file_name == nullptr) {
        winsim::set_last_error(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // As on Windows: a name that does not fit is cut and terminated, and the
    // call returns the buffer size with ERROR_INSUFFICIENT_BUFFER.
    const std::string& path = module->path;
    if (path.size() >= size) {
        std::memcpy(file_name, path.data(), size - 1);
        file_name[size - 1] = '\0';
        winsim::set_last_error(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(file_name, path.c_str(), path.size() + 1);
    winsim::set_last_error(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

DWORD WINAPI GetLastError() { return winsim::last_error; }

void WINAPI SetLastError(DWORD error) { winsim::set_last_error(error); }

DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID, DWORD message_id, DWORD, LPSTR buffer, DWORD size, va_list*) {
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr || size == 0) return 0;
    const char* text = "Unknown error.";
    switch (message_id) {
        case ERROR_SUCCESS: text = "The operation completed successfully."; break;
        case ERROR_FILE_NOT_FOUND: text = "The system cannot find the file specified."; break;
        case ERROR_INVALID_HANDLE: text = "The handle is invalid."; break;
        case ERROR_MOD_NOT_FOUND: text = "The specified module could not be found."; break;
        case ERROR_PROC_NOT_FOUND: text = "The specified procedure could not be found."; break;
        case ERROR_BAD_EXE_FORMAT: text = "The module is not a valid library for this machine."; break;
        case ERROR_RESOURCE_TYPE_NOT_FOUND: text = "The specified resource type cannot be found."; break;
        case ERROR_RESOURCE_NAME_NOT_FOUND: text = "The specified resource name cannot be found."; break;
    }
    std::string message = text;
    if (message_id == winsim::last_error && !winsim::last_error_detail.empty())
        message += " (" + winsim::last_error_detail + ")";
    int written = std::snprintf(buffer, size, "%s", message.c_str());
    if (written < 0) return 0;
    return static_cast<DWORD>(written < static_cast<int>(size) ? written : static_cast<int>(size) - 1);
}

}  // extern "C"

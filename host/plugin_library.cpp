#include "host/plugin_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "host/host_error.h"

namespace host {
namespace {

std::filesystem::path plugin_folder() {
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) throw HostError("panel-host cannot find its own folder (/proc/self/exe)");
    program[length] = '\0';
    return std::filesystem::path(program).parent_path().parent_path() / "lib";
}

}  // namespace

void* plugin_symbol(const char* file_name, const char* symbol) {
    const std::filesystem::path path = plugin_folder() / file_name;
    // A plugin already loaded is found again; dlclose is never called, so the
    // plugin stays for the process's life.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        throw HostError(std::string(file_name) + " cannot be loaded: " + (reason != nullptr ? reason : path.string()));
    }
    void* address = dlsym(library, symbol);
    if (address == nullptr) throw HostError(path.string() + " has no " + symbol + ": it is not a panel-host plugin");
    return address;
}

}  // namespace host

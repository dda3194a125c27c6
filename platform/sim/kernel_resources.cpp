// Module resources read from the module's resource directory, by numeric id
// or by name, and kept in place for the module's life.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/sim/kernel32.h"
#include "platform/sim/module_registry.h"

namespace winsim {
namespace {

// A numeric type or id, or a text "#n", is written as its number; other text
// names in upper case, as Windows compares them without case.
std::string resource_part(LPCSTR part) {
    if (IS_INTRESOURCE(part)) return std::to_string(reinterpret_cast<ULONG_PTR>(part));
    std::string text(part);
    if (text.size() > 1 && text[0] == '#' &&
        text.find_first_not_of("0123456789", 1) == std::string::npos && text.size() <= 6)
        return std::to_string(std::stoul(text.substr(1)));
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool is_bitmap_type(LPCSTR type) { return IS_INTRESOURCE(type) && reinterpret_cast<ULONG_PTR>(type) == 2; }

std::string resource_key(LPCSTR type, LPCSTR name) { return resource_part(type) + "/" + resource_part(name); }

}  // namespace winsim

using winsim::ModuleRegistry;

extern "C" {

HRSRC WINAPI FindResourceA(HMODULE handle, LPCSTR name, LPCSTR type) {
    if (name == nullptr || type == nullptr) {
        winsim::set_last_error(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto& registry = ModuleRegistry::instance();
    std::lock_guard guard(registry.lock());
    winsim::LoadedModule* module = registry.find(handle);
    if (module == nullptr) {
        winsim::set_last_error(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const std::string key = winsim::resource_key(type, name);
    auto found = module->resources.find(key);
    if (found != module->resources.end()) return reinterpret_cast<HRSRC>(found->second.get());

    std::ifstream file(module->resource_directory + "/" + key, std::ios::binary);
    if (!file) {
        winsim::set_last_error(ERROR_RESOURCE_NAME_NOT_FOUND, key);
        return nullptr;
    }
    auto resource = std::make_unique<winsim::Resource>();
    resource->data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // A bitmap resource holds the bitmap without its 14-byte file header,
    // as the resource compiler stores it.
    if (winsim::is_bitmap_type(type) && resource->data.size() >= 14 && resource->data[0] == 'B' && resource->data[1] == 'M')
        resource->data.erase(resource->data.begin(), resource->data.begin() + 14);
    auto* raw = resource.get();
    module->resources.emplace(key, std::move(resource));
    return reinterpret_cast<HRSRC>(raw);
}

HGLOBAL WINAPI LoadResource(HMODULE, HRSRC resource) { return reinterpret_cast<HGLOBAL>(resource); }

LPVOID WINAPI LockResource(HGLOBAL resource_data) {
    if (resource_data == nullptr) return nullptr;
    auto* resource = static_cast<winsim::Resource*>(resource_data);
    return resource->data.empty() ? nullptr : resource->data.data();
}

DWORD WINAPI SizeofResource(HMODULE, HRSRC resource) {
    if (resource == nullptr) return 0;
    return static_cast<DWORD>(reinterpret_cast<winsim::Resource*>(resource)->data.size());
}

}  // extern "C"

// Module resources by numeric id or by name, from the module's resource pack
// or, without one, from its resource directory, and kept in place for the
// module's life.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/sim/include/kernel32.h"
#include "platform/sim/kernel32/module_registry.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/host_io.h"

namespace winsim {
namespace {

// A numeric type or id, or a text "#n", is written as its number; other text
// names in upper case, as Windows compares them without case.
std::string resource_part(LPCSTR part) {
    if (IS_INTRESOURCE(part)) return std::to_string(reinterpret_cast<ULONG_PTR>(part));
    std::string text(part);
    if (text.size() > 1 && text[0] == '#' && text.find_first_not_of("0123456789", 1) == std::string::npos &&
        text.size() <= 6)
        return std::to_string(std::stoul(text.substr(1)));
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A file's whole content, read in one call as long as it does not shrink;
// false with errno.
bool read_whole(int file, std::uint64_t size, std::vector<std::uint8_t>* bytes) {
    if (size > bytes->max_size()) throw std::bad_alloc();
    bytes->resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < bytes->size()) {
        const long long read = host_io::read_at(file, bytes->data() + got, bytes->size() - got, got);
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return false;
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
    }
    bytes->resize(got);
    return true;
}

struct Closer {
    int file;
    ~Closer() { host_io::close(file); }
};

}  // namespace

bool resource_pack_read(const std::string& directory, std::optional<ResourcePack>* pack, std::string* reason) {
    pack->reset();
    const std::string path = directory + "/" + resource_pack_name;
    // One open, status, read and close; O_NONBLOCK so that a pipe in its
    // place does not hold the load up.
    const int file = host_io::open(path, O_RDONLY | O_NONBLOCK);
    if (file < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return true;
        *reason = path + ": " + std::strerror(errno);
        return false;
    }
    Closer closer{file};
    host_io::Status status;
    if (!host_io::descriptor_status(file, &status)) {
        *reason = path + ": " + std::strerror(errno);
        return false;
    }
    if (!status.regular) {
        *reason = path + " is not a file";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    try {
        if (!read_whole(file, status.size, &bytes)) {
            *reason = path + ": " + std::strerror(errno);
            return false;
        }
    } catch (const std::bad_alloc&) {
        *reason = path + ": too large to hold";
        return false;
    }
    ResourcePack parsed;
    if (!ResourcePack::parse(std::move(bytes), &parsed, reason)) {
        *reason = path + ": " + *reason;
        return false;
    }
    pack->emplace(std::move(parsed));
    return true;
}

bool is_bitmap_type(LPCSTR type) { return IS_INTRESOURCE(type) && reinterpret_cast<ULONG_PTR>(type) == 2; }

std::string resource_key(LPCSTR type, LPCSTR name) { return resource_part(type) + "/" + resource_part(name); }

}  // namespace winsim

using winsim::Call;
using winsim::ModuleRegistry;
namespace arg = winsim::arg;

extern "C" {

HRSRC WINAPI FindResourceA(HMODULE handle, LPCSTR name, LPCSTR type) {
    Call call("FindResourceA", {arg::handle(handle), arg::resource(name), arg::resource(type)});
    if (call.injected()) return call.fails_as_planned<HRSRC>(nullptr);
    if (name == nullptr || type == nullptr) return call.fails<HRSRC>(nullptr, ERROR_RESOURCE_NAME_NOT_FOUND);
    auto& registry = ModuleRegistry::instance();
    std::lock_guard guard(registry.lock());
    winsim::LoadedModule* module = registry.find(handle);
    if (module == nullptr) return call.fails<HRSRC>(nullptr, ERROR_INVALID_HANDLE);
    const std::string key = winsim::resource_key(type, name);
    auto found = module->resources.find(key);
    if (found != module->resources.end()) return call.returns(reinterpret_cast<HRSRC>(found->second.get()));

    // A resource looked for before and not found is not looked for again:
    // the pack and the resource directory stand for a section fixed at
    // build time.
    if (auto missing = module->missing_resources.find(key); missing != module->missing_resources.end())
        return call.fails_explained<HRSRC>(nullptr, ERROR_RESOURCE_NAME_NOT_FOUND, missing->second);
    const auto not_found = [&](std::string reason) {
        module->missing_resources.emplace(key, reason);
        return call.fails_explained<HRSRC>(nullptr, ERROR_RESOURCE_NAME_NOT_FOUND, reason);
    };

    auto resource = std::make_unique<winsim::Resource>();
    if (module->pack) {
        // Served in place from the pack, read whole when the module was loaded.
        const winsim::PackedResource* packed = module->pack->find(key);
        if (packed == nullptr) return not_found(key);
        resource->data = {module->pack->bytes(*packed), packed->size};
    } else {
        // Only a file is a resource: anything else at its place (a folder, a
        // device) is no resource of the module, and nothing here throws into
        // the module that called. One open, status, read and close.
        const std::string path = module->resource_directory + "/" + key;
        const int file = winsim::host_io::open(path, O_RDONLY | O_NONBLOCK);
        if (file < 0) return not_found(key);
        winsim::Closer closer{file};
        winsim::host_io::Status status;
        if (!winsim::host_io::descriptor_status(file, &status)) return not_found(key + ": " + std::strerror(errno));
        if (!status.regular) return not_found(key + ": " + path + " is not a file");
        try {
            // The whole file is read in one call; a file that shrinks
            // meanwhile keeps only the bytes that were read.
            if (!winsim::read_whole(file, status.size, &resource->file))
                return call.fails_explained<HRSRC>(nullptr, ERROR_RESOURCE_NAME_NOT_FOUND, key + ": cannot be read");
        } catch (const std::bad_alloc&) {
            return call.fails_explained<HRSRC>(nullptr, ERROR_NOT_ENOUGH_MEMORY, key + ": too large to hold");
        }
        resource->data = resource->file;
    }
    // A bitmap resource holds the bitmap without its 14-byte file header,
    // as the resource compiler stores it.
    if (winsim::is_bitmap_type(type) && resource->data.size() >= 14 && resource->data[0] == 'B' &&
        resource->data[1] == 'M')
        resource->data = resource->data.subspan(14);
    auto* raw = resource.get();
    module->resources.emplace(key, std::move(resource));
    return call.returns(reinterpret_cast<HRSRC>(raw));
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource) {
    Call call("LoadResource", {arg::handle(module), arg::handle(resource)});
    if (call.injected()) return call.fails_as_planned<HGLOBAL>(nullptr);
    if (resource == nullptr) return call.fails<HGLOBAL>(nullptr, ERROR_RESOURCE_NAME_NOT_FOUND);
    return call.returns(reinterpret_cast<HGLOBAL>(resource));
}

// Fails without an error of its own, as on Windows.
LPVOID WINAPI LockResource(HGLOBAL resource_data) {
    Call call("LockResource", {arg::handle(resource_data)}, winsim::Errors::own);
    if (call.injected() || resource_data == nullptr) return call.returns<LPVOID>(nullptr);
    auto* resource = static_cast<winsim::Resource*>(resource_data);
    // The module is given the bytes to read; like a resource section, they
    // are not its to change.
    return call.returns<LPVOID>(resource->data.empty() ? nullptr : const_cast<std::uint8_t*>(resource->data.data()));
}

DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource) {
    Call call("SizeofResource", {arg::handle(module), arg::handle(resource)});
    if (call.injected()) return call.fails_as_planned<DWORD>(0);
    if (resource == nullptr) return call.fails<DWORD>(0, ERROR_RESOURCE_NAME_NOT_FOUND);
    return call.returns(static_cast<DWORD>(reinterpret_cast<winsim::Resource*>(resource)->data.size()));
}

}  // extern "C"

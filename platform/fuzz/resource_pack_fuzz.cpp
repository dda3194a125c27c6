// Fuzz target: the resource pack's parser on any bytes as a module's pack.
// A pack it takes must give, for each of its keys, a resource that lies
// inside the bytes and a key of the TYPE/NAME form; anything else must be
// refused with a reason and leave the pack it was given as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sim/kernel32/resource_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    winsim::ResourcePack pack;
    std::string reason;
    const bool taken = winsim::ResourcePack::parse(std::vector<std::uint8_t>(data, data + size), &pack, &reason);
    if (!taken) {
        if (reason.empty() || pack.size() != 0) std::abort();  // a refusal says why and takes nothing
        return 0;
    }
    // A pack of the same resources written again is taken again with them.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> resources;
    for (const auto& [key, resource] : pack.entries()) {
        if (key.find('/') == std::string::npos) std::abort();
        if (static_cast<std::uint64_t>(resource.offset) + resource.size > size) std::abort();
        const std::uint8_t* bytes = pack.bytes(resource);
        resources.emplace_back(key, std::vector<std::uint8_t>(bytes, bytes + resource.size));
    }
    winsim::ResourcePack again;
    if (!winsim::ResourcePack::parse(winsim::resource_pack_bytes(resources), &again, &reason) ||
        again.size() != pack.size())
        std::abort();
    for (const auto& [key, resource] : pack.entries()) {
        const winsim::PackedResource* found = again.find(key);
        if (found == nullptr || found->size != resource.size) std::abort();
        for (std::uint32_t n = 0; n < resource.size; ++n)
            if (again.bytes(*found)[n] != pack.bytes(resource)[n]) std::abort();
    }
    return 0;
}

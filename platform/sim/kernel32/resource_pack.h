// A module's resources packed into one file (the Linux host's stand-in for a
// resource section), made at build time beside the resource folder as
// NAME.res/pack and read whole when the module is loaded.
//
// The format, every number a little-endian 32-bit word:
//
//   offset 0   "WSRP"            the signature
//          4   1                 the version
//          8   count             the resources in the index
//         12   the index: count entries of four words each,
//                key offset, key size, data offset, data size
//   then       the keys and the data, anywhere past the index
//
// A key is "TYPE/NAME" as the resource folder names its files: a numeric type
// or id as its number, a text name in upper case ("2/123", "10/CLICK_RCD").
// The data is the resource file as the folder holds it (a bitmap with its
// 14-byte file header, which FindResourceA leaves out as it does for the
// folder's files). The writer starts every resource on an 8-byte boundary,
// a bitmap file 2 bytes past one, so that the bitmap served without its file
// header starts on one.
//
// A pack is taken only when every key and every resource lies inside the
// file past the index, no two of them overlap, every key has the TYPE/NAME
// form and no key is there twice; anything else is refused with the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace winsim {

// Where one resource's bytes are in the pack.
struct PackedResource {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

class ResourcePack {
public:
    // Takes `bytes` as a pack when they are one; false with the reason
    // otherwise, and `out` is left as it was.
    static bool parse(std::vector<std::uint8_t> bytes, ResourcePack* out, std::string* reason);

    // The resource under `key` ("TYPE/NAME"), or null.
    const PackedResource* find(const std::string& key) const;
    const std::uint8_t* bytes(const PackedResource& resource) const { return bytes_.data() + resource.offset; }
    std::size_t size() const { return index_.size(); }
    // Every resource by its key.
    const std::map<std::string, PackedResource>& entries() const { return index_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::map<std::string, PackedResource> index_;
};

// The pack of `resources` (key, file bytes), in the format above; the keys
// are taken as they are.
std::vector<std::uint8_t> resource_pack_bytes(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& resources);

// The file that holds the pack in a module's resource folder.
inline constexpr const char* resource_pack_name = "pack";

}  // namespace winsim

// Writes a module's resource pack at build time:
//   winsim_resource_pack OUTPUT KEY FILE [KEY FILE]...
// each KEY ("TYPE/NAME", as the resource folder names the file) with the
// bytes of FILE. The pack is checked as the loader reads it before it is
// written, so that a pack the loader would refuse fails the build instead.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/kernel32/resource_pack.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: %s OUTPUT KEY FILE [KEY FILE]...\n", argv[0]);
        return 2;
    }
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> resources;
    for (int i = 2; i < argc; i += 2) {
        std::ifstream file(argv[i + 1], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i + 1]);
            return 1;
        }
        resources.emplace_back(argv[i], std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {}));
    }
    std::vector<std::uint8_t> bytes = winsim::resource_pack_bytes(resources);
    winsim::ResourcePack pack;
    std::string reason;
    if (!winsim::ResourcePack::parse(bytes, &pack, &reason)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], reason.c_str());
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}

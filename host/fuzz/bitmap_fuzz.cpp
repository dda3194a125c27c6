// Fuzz target: the bitmap decoder on any bytes as a module's bitmap resource.
// A decoded bitmap must have the size it claims and pixels for all of it;
// anything else must be refused with a reason. The input buffer is exactly
// the resource, so a read past it shows in the sanitizer builds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "host/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    std::optional<host::Bitmap> bitmap = host::decode_dib(std::span<const std::uint8_t>(data, size), &error);
    if (bitmap) {
        const bool sane = bitmap->width >= 1 && bitmap->width <= 16384 && bitmap->height >= 1 &&
                          bitmap->height <= 16384 &&
                          bitmap->pixels.size() == static_cast<std::size_t>(bitmap->width) * bitmap->height &&
                          error.empty();
        if (!sane) std::abort();
        for (std::uint32_t pixel : bitmap->pixels)
            if (pixel > 0x00FFFFFFu) std::abort();
    } else if (error.empty()) {
        std::abort();  // a refusal always says why
    }
    return 0;
}

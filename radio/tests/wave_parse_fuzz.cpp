// libFuzzer target of the chunk walk: any bytes, every combination of the
// outputs asked for. The walk must neither read outside the bytes (the
// address sanitizer watches) nor give outputs that point outside them, nor
// a format chunk whose length runs past them.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "radio/wave_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length) {
    if (length > 0xFFFFFFFFu) return 0;
    // An exact copy, so that the sanitizer knows where the bytes end.
    const std::vector<std::uint8_t> copy(bytes, bytes + length);
    const std::uint8_t* start = copy.data();
    const auto size = static_cast<std::uint32_t>(length);
    for (unsigned asked = 0; asked < 8; ++asked) {
        const std::uint8_t* format = nullptr;
        const std::uint8_t* data = nullptr;
        std::uint32_t data_size = 0;
        const bool found = wave_parse(start, size, asked & 1 ? &format : nullptr, asked & 2 ? &data : nullptr,
                                      asked & 4 ? &data_size : nullptr);
        // What the walk gives lies inside the bytes: a format of at least 14
        // bytes, samples of data_size bytes when both were asked for.
        if (format != nullptr && (format < start || format + 14 > start + length)) std::abort();
        // The format chunk's length, as a reader of the format takes it,
        // lies inside the bytes, and so does the whole chunk.
        if (format != nullptr &&
            (format - 8 < start || wave_format_length(format) > static_cast<std::size_t>(start + length - format)))
            std::abort();
        if (data != nullptr && (data < start || data > start + length)) std::abort();
        if (data != nullptr && (asked & 4) && data + data_size > start + length) std::abort();
        if (found && (asked & 1) && format == nullptr) std::abort();
        if (found && (asked & 2) && data == nullptr) std::abort();
    }
    return 0;
}

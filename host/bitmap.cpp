#include "host/bitmap.h"

#include <algorithm>
#include <emmintrin.h>

namespace host {
namespace {

// Every size and offset is worked out in 64 bits from the header's 32-bit
// fields, so no field value can wrap a check around.
class Reader {
public:
    // Holds a view and no copy, so the bytes must outlive the reader.
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}
    std::uint64_t size() const { return data_.size(); }
    // Assembles the value from single bytes, low byte first, so neither alignment nor the host's
    // byte order matters. The caller must have made sure that at + 3 lies inside the data.
    std::uint32_t u32(std::uint64_t at) const {
        return static_cast<std::uint32_t>(data_[at]) | static_cast<std::uint32_t>(data_[at + 1]) << 8 |
               static_cast<std::uint32_t>(data_[at + 2]) << 16 | static_cast<std::uint32_t>(data_[at + 3]) << 24;
    }
    // The 32-bit pattern is reinterpreted as signed before it widens: 0xFFFFFFFF becomes -1, not
    // 4294967295.
    std::int64_t s32(std::uint64_t at) const { return static_cast<std::int32_t>(u32(at)); }
    std::uint16_t u16(std::uint64_t at) const { return static_cast<std::uint16_t>(data_[at] | data_[at + 1] << 8); }
    std::uint8_t u8(std::uint64_t at) const { return data_[at]; }

private:
    std::span<const std::uint8_t> data_;
};

std::optional<DibLayout> fail(std::string* error, const std::string& reason) {
    if (error != nullptr) *error = reason;
    return std::nullopt;
}

std::string bytes_text(std::uint64_t bytes) { return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes"); }

// The highest of `count` bytes at `bytes`, sixteen at a time (both builds
// run on SSE2 processors), the rest one by one; nothing past them is read.
std::uint8_t highest_byte(const std::uint8_t* bytes, std::size_t count) {
    std::size_t x = 0;
    __m128i highest16 = _mm_setzero_si128();
    for (; x + 16 <= count; x += 16)
        highest16 = _mm_max_epu8(highest16, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + x)));
    alignas(16) std::uint8_t lanes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), highest16);
    std::uint8_t highest = 0;
    for (std::uint8_t lane : lanes) highest = std::max(highest, lane);
    for (; x < count; ++x) highest = std::max(highest, bytes[x]);
    return highest;
}

constexpr std::uint64_t info_header_size = 40;  // BITMAPINFOHEADER; later versions are longer
// Also bounds the later arithmetic: 16384 * 16384 is 2^28 pixels, or 2^30 bytes of output, which
// fits even a 32-bit size.
constexpr std::int64_t max_side = 16384;
constexpr std::uint32_t uncompressed = 0, bit_fields = 3;

}  // namespace

std::optional<DibLayout> check_dib(std::span<const std::uint8_t> data, std::string* error) {
    const Reader in(data);
    const std::uint64_t size = in.size();
    if (size < info_header_size)
        return fail(error, "the resource is " + bytes_text(size) + ", shorter than a bitmap's 40-byte header");
    const std::uint64_t header_size = in.u32(0);
    if (header_size < info_header_size)
        return fail(error, "header size " + std::to_string(header_size) +
                               " is not that of a bitmap info header (40 bytes or more)");
    if (header_size > size)
        return fail(error, "the " + bytes_text(header_size) + " header runs past the end of the " +
                               bytes_text(size) + " resource");

    const std::int64_t width = in.s32(4);
    const std::int64_t raw_height = in.s32(8);  // negative: rows top first
    const std::uint16_t planes = in.u16(12);
    const std::uint16_t bits = in.u16(14);
    const std::uint32_t compression = in.u32(16);
    const std::uint64_t colours_used = in.u32(32);

    if (width < 1 || width > max_side)
        return fail(error, "width " + std::to_string(width) + " is out of range (1 to " + std::to_string(max_side) + ")");
    const std::int64_t height = raw_height < 0 ? -raw_height : raw_height;
    if (height < 1 || height > max_side)
        return fail(error, "height " + std::to_string(raw_height) + " is out of range (1 to " +
                               std::to_string(max_side) + ", or -1 to -" + std::to_string(max_side) +
                               " for rows stored top first)");
    if (planes != 1) return fail(error, "the planes field is " + std::to_string(planes) + ", not 1");
    if (bits != 8 && bits != 24 && bits != 32)
        return fail(error, std::to_string(bits) + " bits per pixel is not supported (8, 24 and 32 are)");
    if (compression != uncompressed && !(compression == bit_fields && bits == 32))
        return fail(error, "compression " + std::to_string(compression) + " with " + std::to_string(bits) +
                               " bits per pixel is not supported (uncompressed, or 32-bit bit fields)");

    // Bit fields follow a 40-byte header as three masks; a longer header
    // holds them itself. Only the usual 8-bit red, green and blue lanes are
    // read.
    std::uint64_t palette_at = header_size;
    if (compression == bit_fields) {
        const std::uint64_t masks_at = info_header_size;
        if (header_size == info_header_size) palette_at += 12;
        if (masks_at + 12 > size)
            return fail(error, "the colour masks run past the end of the " + bytes_text(size) + " resource");
        if (in.u32(masks_at) != 0x00FF0000u || in.u32(masks_at + 4) != 0x0000FF00u || in.u32(masks_at + 8) != 0x000000FFu)
            return fail(error, "only the colour masks 0xFF0000, 0xFF00 and 0xFF are supported");
    }

    // An 8-bit bitmap's palette has colours_used entries, 256 when 0; deeper
    // bitmaps may carry a colour table of colours_used entries that their
    // pixels do not use, which the pixel rows follow.
    const std::uint64_t palette_entries = bits == 8 && colours_used == 0 ? 256 : colours_used;
    if (bits == 8 && palette_entries > 256)
        return fail(error, "the palette has " + std::to_string(palette_entries) + " entries, more than 256");
    const std::uint64_t pixels_at = palette_at + 4 * palette_entries;
    if (pixels_at > size)
        return fail(error, "the palette of " + std::to_string(palette_entries) + " entries (bytes " +
                               std::to_string(palette_at) + " to " + std::to_string(pixels_at) +
                               ") runs past the end of the " + bytes_text(size) + " resource");

    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    const auto rows = static_cast<std::uint64_t>(height);
    if (stride * rows > size - pixels_at)
        return fail(error, "the pixel rows are truncated: " + std::to_string(rows) + " rows of " + bytes_text(stride) +
                               " from byte " + std::to_string(pixels_at) + " need " +
                               bytes_text(pixels_at + stride * rows) + ", the resource has " + bytes_text(size));

    DibLayout layout;
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    layout.bottom_up = raw_height > 0;
    layout.bits = bits;
    layout.palette_at = palette_at;
    layout.palette_entries = palette_entries;
    layout.pixels_at = pixels_at;
    layout.stride = stride;
    // Every byte names an entry of a whole 256-colour palette.
    if (bits != 8 || palette_entries == 256) return layout;

    // An index past a shorter palette is found per row, top row first, and
    // reported at its first pixel. Every range was checked above, so the
    // rows are read straight from the resource.
    const auto columns = static_cast<std::size_t>(width);
    for (std::uint64_t row = 0; row < rows; ++row) {
        const std::uint8_t* line =
            data.data() + static_cast<std::size_t>(pixels_at + (layout.bottom_up ? rows - 1 - row : row) * stride);
        if (highest_byte(line, columns) >= palette_entries) {
            std::size_t x = 0;
            while (line[x] < palette_entries) ++x;
            return fail(error, "pixel (" + std::to_string(x) + ", " + std::to_string(row) + ") names palette entry " +
                                   std::to_string(line[x]) + " of " + std::to_string(palette_entries));
        }
    }
    return layout;
}

Bitmap decode_checked_dib(std::span<const std::uint8_t> data, const DibLayout& layout) {
    const Reader in(data);
    Bitmap bitmap;
    bitmap.width = layout.width;
    bitmap.height = layout.height;
    bitmap.pixels.resize(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height));
    const auto rows = static_cast<std::uint64_t>(layout.height);
    const auto columns = static_cast<std::size_t>(layout.width);
    // Every range was checked by check_dib, so the rows are read straight
    // from the resource.
    const std::uint8_t* const bytes = data.data();
    const auto row_bytes = [&](std::uint64_t row) {
        return bytes + static_cast<std::size_t>(layout.pixels_at + (layout.bottom_up ? rows - 1 - row : row) * layout.stride);
    };
    const auto pixel_row = [&](std::uint64_t row) {
        return &bitmap.pixels[static_cast<std::size_t>(row) * columns];
    };

    if (layout.bits == 8) {
        // The palette is converted once; each pixel is then one lookup.
        // check_dib found every index inside the palette.
        std::uint32_t palette[256] = {};
        for (std::uint64_t entry = 0; entry < layout.palette_entries; ++entry) {
            const std::uint64_t at = layout.palette_at + 4 * entry;
            palette[entry] = static_cast<std::uint32_t>(in.u8(at + 2)) << 16 |
                             static_cast<std::uint32_t>(in.u8(at + 1)) << 8 | in.u8(at);
        }
        for (std::uint64_t row = 0; row < rows; ++row) {
            const std::uint8_t* line = row_bytes(row);
            std::uint32_t* out = pixel_row(row);
            for (std::size_t x = 0; x < columns; ++x) out[x] = palette[line[x]];
        }
        return bitmap;
    }

    const std::size_t step = layout.bits / 8;  // 3 or 4 bytes: blue, green, red (and one unused)
    for (std::uint64_t row = 0; row < rows; ++row) {
        const std::uint8_t* line = row_bytes(row);
        std::uint32_t* out = pixel_row(row);
        for (std::size_t x = 0; x < columns; ++x, line += step)
            out[x] = static_cast<std::uint32_t>(line[2]) << 16 | static_cast<std::uint32_t>(line[1]) << 8 | line[0];
    }
    return bitmap;
}

std::optional<Bitmap> decode_dib(std::span<const std::uint8_t> data, std::string* error) {
    const std::optional<DibLayout> layout = check_dib(data, error);
    if (!layout) return std::nullopt;
    return decode_checked_dib(data, *layout);
}

}  // namespace host

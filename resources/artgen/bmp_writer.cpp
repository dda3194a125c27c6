/*
 * Reduces a canvas to an indexed image and serialises that image as an 8-bit BMP. The reduction
 * counts the distinct colours, builds a palette either directly or by median cut, and then maps
 * each distinct colour to a palette index once before translating the pixels. Black is kept apart
 * throughout: it is placed first, withheld from the median cut, and refused as a match for other
 * colours. The encoder checks the image again for itself, so it also accepts images that were not
 * made by the reduction.
 */
#include "bmp_writer.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace artgen {
namespace {

// An 8-bit pixel can address indices 0 to 255, which sets this limit for both the reduction and
// the encoder.
constexpr std::size_t kMaxColours = 256;
constexpr Rgb kBlack{0, 0, 0};

// One distinct colour and the number of pixels that have it. The count is the weight when boxes
// are split and averaged.
struct ColourCount {
    Rgb colour;
    std::uint64_t count = 0;
};

// Reads a channel by number, 0 red, 1 green and 2 blue, so that the median cut can loop over the
// axes and sort by any of them.
int channel(Rgb c, int axis) { return axis == 0 ? c.r : axis == 1 ? c.g : c.b; }

// Median cut: repeatedly split the box with the widest channel range at its
// pixel-weighted median until `budget` boxes exist (or no box can be split),
// then represent each box by its pixel-weighted mean.
std::vector<Rgb> median_cut(std::vector<ColourCount> colours, std::size_t budget) {
    if (colours.empty() || budget == 0) return {};
    struct Span {
        std::size_t begin, end;  // range in `colours`
    };
    // The boxes are index ranges that together cover `colours` without gaps or overlap. Sorting
    // inside one range therefore leaves the contents of the others untouched.
    std::vector<Span> boxes{{0, colours.size()}};

    const auto widest_axis = [&](const Span& s, int& range) {
        int best_axis = 0;
        // Starting below zero makes axis 0 win even when all its values are equal. On a tie the
        // lower axis is kept, so red comes before green and green before blue.
        range = -1;
        for (int axis = 0; axis < 3; ++axis) {
            int lo = 255, hi = 0;
            for (std::size_t i = s.begin; i < s.end; ++i) {
                lo = std::min(lo, channel(colours[i].colour, axis));
                hi = std::max(hi, channel(colours[i].colour, axis));
            }
            if (hi - lo > range) {
                range = hi - lo;
                best_axis = axis;
            }
        }
        return best_axis;
    };

    while (boxes.size() < budget) {
        // Pick the splittable box with the widest range.
        std::size_t pick = boxes.size();
        int pick_range = 0;
        int pick_axis = 0;
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            // A box with a single colour cannot be split. When only such boxes remain, `pick`
            // keeps its starting value and the outer loop ends with fewer boxes than the budget.
            if (boxes[b].end - boxes[b].begin < 2) continue;
            int range = 0;
            const int axis = widest_axis(boxes[b], range);
            if (pick == boxes.size() || range > pick_range) {
                pick = b;
                pick_range = range;
                pick_axis = axis;
            }
        }
        if (pick == boxes.size()) break;

        // This must be a copy: the entry is overwritten below before `s.end` is used, and
        // push_back may move the vector's storage.
        const Span s = boxes[pick];
        const auto first = colours.begin() + static_cast<std::ptrdiff_t>(s.begin);
        const auto last = colours.begin() + static_cast<std::ptrdiff_t>(s.end);
        std::sort(first, last, [pick_axis](const ColourCount& a, const ColourCount& b) {
            return channel(a.colour, pick_axis) < channel(b.colour, pick_axis);
        });
        std::uint64_t total = 0;
        for (auto it = first; it != last; ++it) total += it->count;
        std::uint64_t running = 0;
        std::size_t split = s.begin + 1;  // keep both halves non-empty
        // Stops at the first colour where the running count reaches half the total. With counts 5,
        // 1, 1, 1 the first colour gives 5 * 2 >= 8, so the split falls after it. With 1, 1, 1, 5
        // the half is not reached in time, and the loop bound leaves the last colour alone in the
        // second half.
        for (std::size_t i = s.begin; i + 1 < s.end; ++i) {
            running += colours[i].count;
            split = i + 1;
            if (running * 2 >= total) break;
        }
        boxes[pick] = {s.begin, split};
        boxes.push_back({split, s.end});
    }

    std::vector<Rgb> result;
    result.reserve(boxes.size());
    for (const Span& s : boxes) {
        double sum[3] = {0, 0, 0};
        double weight = 0;
        for (std::size_t i = s.begin; i < s.end; ++i) {
            const double w = static_cast<double>(colours[i].count);
            for (int axis = 0; axis < 3; ++axis) sum[axis] += w * channel(colours[i].colour, axis);
            weight += w;
        }
        const auto mean = [&](int axis) {
            // Adding 0.5 before the truncating cast rounds to nearest. Value 10 on three pixels
            // and 20 on one average to 12.5, which becomes 13.
            return static_cast<std::uint8_t>(std::clamp(sum[axis] / weight + 0.5, 0.0, 255.0));
        };
        // The mean can be black although no member is: 0x000001, 0x000100 and 0x010000 with equal
        // counts average 1/3 in each channel, which rounds to 0.
        Rgb c{mean(0), mean(1), mean(2)};
        // Only non-black colours reach this point; their mean must not turn
        // into the transparent colour.
        if (c == kBlack) c = colours[s.begin].colour;
        result.push_back(c);
    }
    return result;
}

// A squared distance without the root, which is enough for comparing. Its maximum, 9 * 255 * 255 =
// 585225, fits easily in an int.
int distance2(Rgb a, Rgb b) {
    // Weighted towards green, to which the eye is most sensitive.
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// BMP fields are little-endian, so the low byte goes first whatever the byte order of the machine
// running this.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The low half goes first as well: 0x01020304 is written as 04 03 02 01.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFFu);
    put16(out, v >> 16);
}

}  // namespace

IndexedImage quantise(const Canvas& canvas, std::span<const Rgb> exact) {
    // An ordered map, so the colours come out by ascending hex value. The stable sort below relies
    // on that order for its ties, and the same canvas gives the same input to the median cut on
    // each run.
    std::map<std::uint32_t, std::uint64_t> histogram;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) ++histogram[hex_of(canvas.at(x, y))];
    }

    std::vector<ColourCount> colours;
    colours.reserve(histogram.size());
    for (const auto& [hex, count] : histogram) colours.push_back({rgb(hex), count});

    std::vector<Rgb> palette;
    const bool has_black = histogram.contains(0);
    // Black goes in before either branch adds anything, which is what makes it entry 0.
    if (has_black) palette.push_back(kBlack);

    // The count includes black, so a canvas with black and 255 other colours still takes the exact
    // path and fills the palette completely.
    if (colours.size() <= kMaxColours) {
        // Exact: most frequent first (after black), ties by value.
        std::stable_sort(colours.begin(), colours.end(),
                         [](const ColourCount& a, const ColourCount& b) { return a.count > b.count; });
        for (const ColourCount& c : colours) {
            if (c.colour != kBlack) palette.push_back(c.colour);
        }
    } else {
        for (const Rgb c : exact) {
            // Colours the canvas does not contain and repeats in `exact` are passed over, so they
            // use up no palette entries.
            if (c != kBlack && histogram.contains(hex_of(c)) &&
                std::find(palette.begin(), palette.end(), c) == palette.end()) {
                palette.push_back(c);
            }
        }
        // This check also protects the subtraction below, which is unsigned and would wrap to a
        // huge budget.
        if (palette.size() > kMaxColours) throw std::invalid_argument("too many exact colours");
        std::vector<ColourCount> rest;
        // Black and the exact colours already have entries. Leaving them out keeps them from
        // pulling on the means and keeps black out of the median cut.
        for (const ColourCount& c : colours) {
            if (std::find(palette.begin(), palette.end(), c.colour) == palette.end()) {
                rest.push_back(c);
            }
        }
        for (const Rgb c : median_cut(std::move(rest), kMaxColours - palette.size())) {
            palette.push_back(c);
        }
    }

    // Map each distinct colour once: exact entries to themselves, the rest to
    // the nearest entry that is not the transparent black.
    std::unordered_map<std::uint32_t, std::uint8_t> lookup;
    for (const auto& [hex, count] : histogram) {
        const Rgb c = rgb(hex);
        std::size_t best = palette.size();
        int best_d = std::numeric_limits<int>::max();
        for (std::size_t i = 0; i < palette.size(); ++i) {
            if (palette[i] == kBlack && c != kBlack) continue;
            const int d = distance2(c, palette[i]);
            // The strict comparison keeps the earliest entry on a tie. A colour with its own entry
            // has distance 0 there, so it wins even if a later median-cut mean happens to equal
            // it.
            if (d < best_d) {
                best_d = d;
                best = i;
            }
        }
        // The palette has at most 256 entries, so the index fits a byte.
        lookup[hex] = static_cast<std::uint8_t>(best);
    }

    IndexedImage image;
    image.width = canvas.width();
    image.height = canvas.height();
    // The palette may be moved away only now, after the lookup is complete. The lookup holds
    // indices and not references, so it stays valid.
    image.palette = std::move(palette);
    image.pixels.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            image.pixels.push_back(lookup.at(hex_of(canvas.at(x, y))));
        }
    }
    return image;
}

std::vector<std::uint8_t> encode_bmp8(const IndexedImage& image) {
    if (image.width <= 0 || image.height <= 0) throw std::invalid_argument("empty image");
    if (image.palette.empty() || image.palette.size() > kMaxColours) {
        throw std::invalid_argument("palette must have 1 to 256 entries");
    }
    const std::size_t width = static_cast<std::size_t>(image.width);
    const std::size_t height = static_cast<std::size_t>(image.height);
    if (image.pixels.size() != width * height) throw std::invalid_argument("pixel count mismatch");
    // A reader would look up an index beyond the colour table in data that is not there, so such
    // an image is refused before a byte is produced.
    for (const std::uint8_t index : image.pixels) {
        if (index >= image.palette.size()) throw std::invalid_argument("pixel index outside palette");
    }

    constexpr std::uint32_t kFileHeaderSize = 14;
    constexpr std::uint32_t kInfoHeaderSize = 40;
    // Rounds the row length up to a multiple of four: a width of 21 gives 24, and a width of 256
    // stays 256.
    const std::size_t stride = (width + 3) / 4 * 4;
    const auto colours = static_cast<std::uint32_t>(image.palette.size());
    // The pixels follow directly after the headers and the colour table. A full palette gives 14 +
    // 40 + 4 * 256 = 1078, and a smaller one moves the pixels forward.
    const std::uint32_t pixel_offset = kFileHeaderSize + kInfoHeaderSize + 4 * colours;
    const auto pixel_bytes = static_cast<std::uint32_t>(stride * height);

    std::vector<std::uint8_t> out;
    out.reserve(pixel_offset + pixel_bytes);

    // BITMAPFILEHEADER
    out.push_back('B');
    out.push_back('M');
    put32(out, pixel_offset + pixel_bytes);  // bfSize
    put32(out, 0);                           // bfReserved1, bfReserved2
    put32(out, pixel_offset);                // bfOffBits

    // BITMAPINFOHEADER
    put32(out, kInfoHeaderSize);
    put32(out, static_cast<std::uint32_t>(image.width));
    put32(out, static_cast<std::uint32_t>(image.height));  // positive: bottom-up rows
    put16(out, 1);                                          // biPlanes
    put16(out, 8);                                          // biBitCount
    put32(out, 0);                                          // biCompression = BI_RGB
    put32(out, pixel_bytes);                                // biSizeImage
    put32(out, 2835);                                       // biXPelsPerMeter (72 dpi)
    put32(out, 2835);                                       // biYPelsPerMeter
    // The count must be written because the table may be shorter than 256 entries; zero here would
    // mean a full table of 256.
    put32(out, colours);                                    // biClrUsed
    put32(out, colours);                                    // biClrImportant

    // RGBQUAD colour table: blue, green, red, reserved.
    for (const Rgb c : image.palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }

    // Rows from the bottom of the image up, each padded with zeros.
    for (std::size_t row = height; row-- > 0;) {
        // The loop condition has already lowered `row`, so it runs from height - 1 down to 0
        // without the unsigned counter wrapping inside the body.
        const auto begin = image.pixels.begin() + static_cast<std::ptrdiff_t>(row * width);
        out.insert(out.end(), begin, begin + static_cast<std::ptrdiff_t>(width));
        out.insert(out.end(), stride - width, 0);
    }
    return out;
}

void write_bmp8(const std::filesystem::path& path, const IndexedImage& image) {
    // Encoding comes before opening, so an invalid image throws while an existing file at `path`
    // is still untouched.
    const std::vector<std::uint8_t> bytes = encode_bmp8(image);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error("cannot open " + path.string() + " for writing");
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) throw std::runtime_error("failed to write " + path.string());
}

}  // namespace artgen

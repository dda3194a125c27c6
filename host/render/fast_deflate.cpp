#include "host/render/fast_deflate.h"

#include <emmintrin.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace host::render {

namespace {

constexpr int kLiteralCodes = 286;  // literals, end of block, lengths
constexpr int kDistanceCodes = 30;
constexpr int kLengthCodeCodes = 19;
constexpr int kEndOfBlock = 256;
constexpr int kMaxCodeBits = 15;
constexpr int kMaxLengthCodeBits = 7;
constexpr std::size_t kBlockSymbols = 1 << 16;
constexpr std::size_t kMinMatch = 4, kMaxMatch = 258;
constexpr std::uint32_t kMatchFlag = 0x80000000u;

// The extra bits of the length codes 257 to 285.
constexpr std::uint8_t kLengthExtraBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// The deflate format's length and distance codes (RFC 1951, 3.2.5).
struct CodeTables {
    std::uint16_t length_symbol[kMaxMatch + 1];  // by match length, 3 to 258
    std::uint8_t length_bits[kMaxMatch + 1];
    std::uint16_t length_extra[kMaxMatch + 1];
    std::uint8_t distance_code_small[256];  // distance 1 to 256, by distance - 1
    std::uint8_t distance_code_large[256];  // above: by (distance - 1) / 128
    std::uint16_t distance_base[kDistanceCodes];
    std::uint8_t distance_bits[kDistanceCodes];

    CodeTables() {
        static constexpr std::uint16_t length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        for (int code = 0; code < 29; ++code) {
            const unsigned first = length_base[code];
            const unsigned last = std::min<unsigned>(first + (1u << kLengthExtraBits[code]) - 1, kMaxMatch);
            // 258 has its own code (285); code 284 stops at 257.
            for (unsigned length = first; length <= last && (length < kMaxMatch || code == 28); ++length) {
                length_symbol[length] = static_cast<std::uint16_t>(257 + code);
                length_bits[length] = kLengthExtraBits[code];
                length_extra[length] = static_cast<std::uint16_t>(length - first);
            }
        }
        unsigned base = 1;
        for (int code = 0; code < kDistanceCodes; ++code) {
            const int bits = code < 4 ? 0 : code / 2 - 1;
            distance_base[code] = static_cast<std::uint16_t>(base);
            distance_bits[code] = static_cast<std::uint8_t>(bits);
            for (unsigned distance = base; distance < base + (1u << bits); ++distance) {
                if (distance <= 256) distance_code_small[distance - 1] = static_cast<std::uint8_t>(code);
                else distance_code_large[(distance - 1) >> 7] = static_cast<std::uint8_t>(code);
            }
            base += 1u << bits;
        }
    }
    int distance_code(unsigned distance) const {
        return distance <= 256 ? distance_code_small[distance - 1] : distance_code_large[(distance - 1) >> 7];
    }
};

const CodeTables& code_tables() {
    static const CodeTables tables;
    return tables;
}

std::uint32_t load32(const unsigned char* at) {
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// The code lengths of a Huffman code for `count` symbols of these
// frequencies, none longer than `limit` bits: a complete code of at least
// two symbols, as every inflater takes (a lone symbol gets a partner).
void huffman_lengths(const std::uint32_t* frequency, int count, int limit, std::uint8_t* lengths) {
    std::fill(lengths, lengths + count, 0);
    std::array<int, kLiteralCodes> symbols{};
    int used = 0;
    for (int symbol = 0; symbol < count; ++symbol)
        if (frequency[symbol] != 0) symbols[used++] = symbol;
    if (used < 2) {
        const int only = used == 1 ? symbols[0] : 0;
        lengths[only] = 1;
        lengths[only == 0 ? 1 : 0] = 1;
        return;
    }
    std::stable_sort(symbols.begin(), symbols.begin() + used,
                     [&](int a, int b) { return frequency[a] < frequency[b]; });
    // Two queues: the leaves in order of frequency, and the joined nodes,
    // which come out in order of weight as they are made.
    std::array<std::uint64_t, 2 * kLiteralCodes> weight{};
    std::array<int, 2 * kLiteralCodes> parent{};
    for (int n = 0; n < used; ++n) weight[n] = frequency[symbols[n]];
    int leaf = 0, joined = used, made = used;
    auto take = [&] {
        if (leaf < used && (joined == made || weight[leaf] <= weight[joined])) return leaf++;
        return joined++;
    };
    while (made < 2 * used - 1) {
        const int a = take(), b = take();
        weight[made] = weight[a] + weight[b];
        parent[a] = parent[b] = made;
        ++made;
    }
    std::array<int, 2 * kLiteralCodes> depth{};
    depth[made - 1] = 0;
    for (int node = made - 2; node >= 0; --node) depth[node] = depth[parent[node]] + 1;
    // Symbols per length, the deepest folded to the limit and the code made
    // whole again: each step turns a leaf above the limit into a node over
    // itself and one leaf taken from the limit.
    std::array<unsigned, 2 * kLiteralCodes> per_length{};
    for (int n = 0; n < used; ++n) ++per_length[std::min(depth[n], limit)];
    std::uint32_t total = 0;
    for (int bits = 1; bits <= limit; ++bits) total += per_length[bits] << (limit - bits);
    while (total > (1u << limit)) {
        --per_length[limit];
        for (int bits = limit - 1; bits > 0; --bits)
            if (per_length[bits] != 0) {
                --per_length[bits];
                per_length[bits + 1] += 2;
                break;
            }
        --total;
    }
    // The rarest symbols get the longest codes.
    int n = 0;
    for (int bits = limit; bits > 0; --bits)
        for (unsigned k = 0; k < per_length[bits]; ++k) lengths[symbols[n++]] = static_cast<std::uint8_t>(bits);
}

// The canonical codes of these lengths, bit-reversed: deflate sends a
// Huffman code from its top bit, into a stream filled from the low bits.
void canonical_codes(const std::uint8_t* lengths, int count, std::uint16_t* codes) {
    unsigned per_length[kMaxCodeBits + 1] = {};
    for (int symbol = 0; symbol < count; ++symbol) ++per_length[lengths[symbol]];
    per_length[0] = 0;
    unsigned next[kMaxCodeBits + 2] = {};
    for (int bits = 1; bits <= kMaxCodeBits; ++bits) next[bits + 1] = (next[bits] + per_length[bits]) << 1;
    for (int symbol = 0; symbol < count; ++symbol) {
        const int bits = lengths[symbol];
        if (bits == 0) continue;
        unsigned code = next[bits]++, reversed = 0;
        for (int b = 0; b < bits; ++b) reversed |= ((code >> b) & 1u) << (bits - 1 - b);
        codes[symbol] = static_cast<std::uint16_t>(reversed);
    }
}

// Bits written from the low end of each byte, into `out` from `at`, which
// the caller has made long enough (with four bytes to spare).
class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out), at_(out.size()) {}
    // Makes room for `bits` more bits.
    void reserve(std::size_t bits) { out_.resize(at_ + (bits + count_) / 8 + 8); }
    // At most 32 bits at a time.
    void put(std::uint32_t value, unsigned bits) {
        pending_ |= static_cast<std::uint64_t>(value) << count_;
        count_ += bits;
        if (count_ >= 32) {
            const auto word = static_cast<std::uint32_t>(pending_);
            std::memcpy(out_.data() + at_, &word, 4);
            at_ += 4;
            pending_ >>= 32;
            count_ -= 32;
        }
    }
    // Pads to a whole byte and cuts `out` to what was written.
    void finish() {
        while (count_ > 0) {
            out_[at_++] = static_cast<char>(pending_ & 0xFF);
            pending_ >>= 8;
            count_ = count_ > 8 ? count_ - 8 : 0;
        }
        out_.resize(at_);
    }

private:
    std::string& out_;
    std::size_t at_;
    std::uint64_t pending_ = 0;
    unsigned count_ = 0;
};

// One block's symbols: a literal byte, or kMatchFlag | length << 16 | distance.
struct Block {
    std::vector<std::uint32_t> symbols;  // the first `count`
    std::size_t count = 0;
    std::uint32_t literal_frequency[kLiteralCodes] = {};
    std::uint32_t distance_frequency[kDistanceCodes] = {};

    void clear() {
        count = 0;
        std::fill(std::begin(literal_frequency), std::end(literal_frequency), 0);
        std::fill(std::begin(distance_frequency), std::end(distance_frequency), 0);
    }
};

// Writes the block with Huffman codes of its own (BTYPE 2).
void write_block(Block& block, bool last, BitWriter& writer) {
    const CodeTables& tables = code_tables();
    ++block.literal_frequency[kEndOfBlock];
    std::uint8_t literal_lengths[kLiteralCodes], distance_lengths[kDistanceCodes];
    huffman_lengths(block.literal_frequency, kLiteralCodes, kMaxCodeBits, literal_lengths);
    huffman_lengths(block.distance_frequency, kDistanceCodes, kMaxCodeBits, distance_lengths);
    std::uint16_t literal_codes[kLiteralCodes] = {}, distance_codes[kDistanceCodes] = {};
    canonical_codes(literal_lengths, kLiteralCodes, literal_codes);
    canonical_codes(distance_lengths, kDistanceCodes, distance_codes);

    int literal_count = kLiteralCodes, distance_count = kDistanceCodes;
    while (literal_count > 257 && literal_lengths[literal_count - 1] == 0) --literal_count;
    while (distance_count > 1 && distance_lengths[distance_count - 1] == 0) --distance_count;
    // Both lists of lengths as one sequence, runs written as repeats
    // (16: the length before 3 to 6 times, 17 and 18: zeros).
    std::uint8_t sequence[kLiteralCodes + kDistanceCodes];
    std::memcpy(sequence, literal_lengths, literal_count);
    std::memcpy(sequence + literal_count, distance_lengths, distance_count);
    const int sequence_length = literal_count + distance_count;
    struct Item {
        std::uint8_t symbol, extra;
    };
    std::vector<Item> items;
    std::uint32_t length_code_frequency[kLengthCodeCodes] = {};
    for (int at = 0; at < sequence_length;) {
        const std::uint8_t value = sequence[at];
        int run = 1;
        while (at + run < sequence_length && sequence[at + run] == value) ++run;
        at += run;
        if (value == 0) {
            while (run >= 11) {
                const int part = std::min(run, 138);
                items.push_back({18, static_cast<std::uint8_t>(part - 11)});
                run -= part;
            }
            if (run >= 3) {
                items.push_back({17, static_cast<std::uint8_t>(run - 3)});
                run = 0;
            }
        } else {
            items.push_back({value, 0});
            --run;
            while (run >= 3) {
                const int part = std::min(run, 6);
                items.push_back({16, static_cast<std::uint8_t>(part - 3)});
                run -= part;
            }
        }
        for (; run > 0; --run) items.push_back({value, 0});
    }
    for (const Item& item : items) ++length_code_frequency[item.symbol];
    std::uint8_t length_code_lengths[kLengthCodeCodes];
    std::uint16_t length_code_codes[kLengthCodeCodes] = {};
    huffman_lengths(length_code_frequency, kLengthCodeCodes, kMaxLengthCodeBits, length_code_lengths);
    canonical_codes(length_code_lengths, kLengthCodeCodes, length_code_codes);
    static constexpr std::uint8_t order[kLengthCodeCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                                             11, 4,  12, 3, 13, 2, 14, 1, 15};
    int order_count = kLengthCodeCodes;
    while (order_count > 4 && length_code_lengths[order[order_count - 1]] == 0) --order_count;
    static constexpr std::uint8_t repeat_bits[kLengthCodeCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                   0, 0, 0, 0, 0, 0, 2, 3, 7};

    // The block's exact size, then the block.
    std::size_t bits = 3 + 5 + 5 + 4 + 3 * static_cast<std::size_t>(order_count);
    for (const Item& item : items) bits += length_code_lengths[item.symbol] + repeat_bits[item.symbol];
    for (int symbol = 0; symbol < kLiteralCodes; ++symbol)
        bits += static_cast<std::size_t>(block.literal_frequency[symbol]) * literal_lengths[symbol];
    for (int symbol = 257; symbol < kLiteralCodes; ++symbol)
        bits += static_cast<std::size_t>(block.literal_frequency[symbol]) * kLengthExtraBits[symbol - 257];
    for (int code = 0; code < kDistanceCodes; ++code)
        bits += static_cast<std::size_t>(block.distance_frequency[code]) *
                (distance_lengths[code] + tables.distance_bits[code]);
    writer.reserve(bits);

    writer.put(last ? 1 : 0, 1);
    writer.put(2, 2);
    writer.put(static_cast<std::uint32_t>(literal_count - 257), 5);
    writer.put(static_cast<std::uint32_t>(distance_count - 1), 5);
    writer.put(static_cast<std::uint32_t>(order_count - 4), 4);
    for (int n = 0; n < order_count; ++n) writer.put(length_code_lengths[order[n]], 3);
    for (const Item& item : items) {
        writer.put(length_code_codes[item.symbol], length_code_lengths[item.symbol]);
        if (repeat_bits[item.symbol] != 0) writer.put(item.extra, repeat_bits[item.symbol]);
    }
    for (std::size_t n = 0; n < block.count; ++n) {
        const std::uint32_t symbol = block.symbols[n];
        if (!(symbol & kMatchFlag)) {
            writer.put(literal_codes[symbol], literal_lengths[symbol]);
            continue;
        }
        const unsigned length = (symbol >> 16) & 0x1FF, distance = symbol & 0xFFFF;
        const unsigned length_symbol = tables.length_symbol[length];
        writer.put(literal_codes[length_symbol] | static_cast<std::uint32_t>(tables.length_extra[length])
                                                      << literal_lengths[length_symbol],
                   literal_lengths[length_symbol] + tables.length_bits[length]);
        const int code = tables.distance_code(distance);
        writer.put(distance_codes[code] | (distance - tables.distance_base[code]) << distance_lengths[code],
                   distance_lengths[code] + tables.distance_bits[code]);
    }
    writer.put(literal_codes[kEndOfBlock], literal_lengths[kEndOfBlock]);
}

// How far the bytes at `at` repeat the byte before them, given that the
// first `known` do, up to the longest match and the end of the data: the
// stretches of a picture that did not change, sixteen bytes at a time.
std::size_t run_length(const unsigned char* data, std::size_t size, std::size_t at, std::size_t known) {
    const std::size_t limit = std::min(kMaxMatch, size - at);
    const __m128i repeated = _mm_set1_epi8(static_cast<char>(data[at - 1]));
    std::size_t length = known;
    while (length + 16 <= limit) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + length));
        const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(next, repeated)));
        if (same != 0xFFFF) return length + static_cast<std::size_t>(__builtin_ctz(~same));
        length += 16;
    }
    while (length < limit && data[at + length] == data[at - 1]) ++length;
    return length;
}

}  // namespace

void append_zlib_stream(const unsigned char* data, std::size_t size, std::string& out) {
    out += '\x78';  // deflate, 32 KiB window
    out += '\x01';  // the fastest compression; the header a multiple of 31
    BitWriter writer(out);
    const CodeTables& tables = code_tables();
    Block block;
    block.symbols.resize(kBlockSymbols);
    std::size_t at = 0;
    do {
        block.clear();
        std::uint32_t* symbol = block.symbols.data();
        std::uint32_t* const end = symbol + kBlockSymbols;
        while (at < size && symbol != end) {
            // A run of the byte before: rows that did not change, flat
            // colours. Anything else is a literal.
            if (at > 0 && at + kMinMatch <= size && load32(data + at) == data[at - 1] * 0x01010101u) {
                const std::size_t length = run_length(data, size, at, kMinMatch);
                *symbol++ = kMatchFlag | static_cast<std::uint32_t>(length) << 16 | 1u;
                ++block.literal_frequency[tables.length_symbol[length]];
                ++block.distance_frequency[0];
                at += length;
            } else {
                *symbol++ = data[at];
                ++block.literal_frequency[data[at]];
                ++at;
            }
        }
        block.count = static_cast<std::size_t>(symbol - block.symbols.data());
        write_block(block, at == size, writer);
    } while (at < size);
    writer.finish();
    const auto adler = static_cast<std::uint32_t>(adler32(adler32(0, nullptr, 0), data, static_cast<uInt>(size)));
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((adler >> shift) & 0xFF);
}

}  // namespace host::render

#include "host/render/fast_deflate.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace host::render {

namespace {

constexpr int kLiteralCodes = ZlibStream::kLiteralCodes;
constexpr int kDistanceCodes = 30;
constexpr int kLengthCodeCodes = 19;
constexpr int kEndOfBlock = 256;
constexpr int kMaxCodeBits = 15;
constexpr int kMaxLengthCodeBits = 7;
// The direct block's literal and length codes are at most 12 bits, so that
// two of them, or a length with its extra bits and its distance, go into
// the bits at once: 7 bits left over and 24 more fit 32. With a few hundred
// symbols that seldom costs a bit.
constexpr int kDirectCodeBits = 12;
constexpr std::uint32_t kAdlerBase = 65521;
constexpr std::size_t kMinMatch = 4, kMaxMatch = 258;

// The extra bits of the length codes 257 to 285.
constexpr std::uint8_t kLengthExtraBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// The deflate format's length codes (RFC 1951, 3.2.5), by match length.
struct LengthCodes {
    std::uint16_t symbol[kMaxMatch + 1];  // 257 to 285, for lengths 3 to 258
    std::uint8_t extra_bits[kMaxMatch + 1];
    std::uint16_t extra[kMaxMatch + 1];

    LengthCodes() {
        static constexpr std::uint16_t base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        for (int code = 0; code < 29; ++code) {
            const unsigned first = base[code];
            const unsigned last = std::min<unsigned>(first + (1u << kLengthExtraBits[code]) - 1, kMaxMatch);
            // 258 has its own code (285); code 284 stops at 257.
            for (unsigned length = first; length <= last && (length < kMaxMatch || code == 28); ++length) {
                symbol[length] = static_cast<std::uint16_t>(257 + code);
                extra_bits[length] = kLengthExtraBits[code];
                extra[length] = static_cast<std::uint16_t>(length - first);
            }
        }
    }
};

const LengthCodes& length_codes() {
    static const LengthCodes codes;
    return codes;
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
    // By frequency, ties in the order of the symbols: a byte of the
    // frequency at a time from the lowest (each pass stable), as many
    // passes as the largest frequency has bytes.
    std::uint32_t largest = 0;
    for (int n = 0; n < used; ++n) largest = std::max(largest, frequency[symbols[n]]);
    std::array<int, kLiteralCodes> sorted{};
    for (unsigned shift = 0; shift < 32 && (largest >> shift) != 0; shift += 8) {
        unsigned starts[257] = {};
        for (int n = 0; n < used; ++n) ++starts[(frequency[symbols[n]] >> shift & 0xFF) + 1];
        for (int digit = 1; digit < 257; ++digit) starts[digit] += starts[digit - 1];
        for (int n = 0; n < used; ++n) sorted[starts[frequency[symbols[n]] >> shift & 0xFF]++] = symbols[n];
        std::copy(sorted.begin(), sorted.begin() + used, symbols.begin());
    }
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

// How far the bytes at `at` repeat the byte before them, given that the
// first `known` do, up to the end of the data: flat colours and the
// stretches of a picture that did not change, sixteen bytes at a time.
std::size_t run_length(const unsigned char* data, std::size_t size, std::size_t at, std::size_t known) {
    const std::size_t limit = size - at;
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

// A block's two Huffman codes (literals and lengths; distances) and the
// header that carries their lengths: both lists of lengths as one
// sequence, runs written as repeats (16: the length before 3 to 6 times,
// 17 and 18: zeros), in a third code of its own.
struct BlockCodes {
    std::uint8_t literal_lengths[kLiteralCodes], distance_lengths[kDistanceCodes];
    std::uint16_t literal_codes[kLiteralCodes] = {}, distance_codes[kDistanceCodes] = {};
    struct Item {
        std::uint8_t symbol, extra;
    };
    Item items[kLiteralCodes + kDistanceCodes];
    int item_count = 0;
    int literal_count = kLiteralCodes, distance_count = kDistanceCodes, order_count = kLengthCodeCodes;
    std::uint8_t length_code_lengths[kLengthCodeCodes];
    std::uint16_t length_code_codes[kLengthCodeCodes] = {};

    static constexpr std::uint8_t order[kLengthCodeCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                                             11, 4,  12, 3, 13, 2, 14, 1, 15};
    static constexpr std::uint8_t repeat_bits[kLengthCodeCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                   0, 0, 0, 0, 0, 0, 2, 3, 7};

    // Literal and length codes of at most `limit` bits.
    BlockCodes(const std::uint32_t* literal_frequency, std::uint32_t distance_used, int limit = kMaxCodeBits) {
        huffman_lengths(literal_frequency, kLiteralCodes, limit, literal_lengths);
        // Every match is one byte back: distance code 0.
        std::uint32_t distance_frequency[kDistanceCodes] = {distance_used};
        huffman_lengths(distance_frequency, kDistanceCodes, kMaxCodeBits, distance_lengths);
        canonical_codes(literal_lengths, kLiteralCodes, literal_codes);
        canonical_codes(distance_lengths, kDistanceCodes, distance_codes);

        while (literal_count > 257 && literal_lengths[literal_count - 1] == 0) --literal_count;
        while (distance_count > 1 && distance_lengths[distance_count - 1] == 0) --distance_count;
        std::uint8_t sequence[kLiteralCodes + kDistanceCodes];
        std::memcpy(sequence, literal_lengths, literal_count);
        std::memcpy(sequence + literal_count, distance_lengths, distance_count);
        const int sequence_length = literal_count + distance_count;
        for (int at = 0; at < sequence_length;) {
            const std::uint8_t value = sequence[at];
            int run = 1;
            while (at + run < sequence_length && sequence[at + run] == value) ++run;
            at += run;
            if (value == 0) {
                while (run >= 11) {
                    const int part = std::min(run, 138);
                    items[item_count++] = {18, static_cast<std::uint8_t>(part - 11)};
                    run -= part;
                }
                if (run >= 3) {
                    items[item_count++] = {17, static_cast<std::uint8_t>(run - 3)};
                    run = 0;
                }
            } else {
                items[item_count++] = {value, 0};
                --run;
                while (run >= 3) {
                    const int part = std::min(run, 6);
                    items[item_count++] = {16, static_cast<std::uint8_t>(part - 3)};
                    run -= part;
                }
            }
            for (; run > 0; --run) items[item_count++] = {value, 0};
        }
        std::uint32_t length_code_frequency[kLengthCodeCodes] = {};
        for (int n = 0; n < item_count; ++n) ++length_code_frequency[items[n].symbol];
        huffman_lengths(length_code_frequency, kLengthCodeCodes, kMaxLengthCodeBits, length_code_lengths);
        canonical_codes(length_code_lengths, kLengthCodeCodes, length_code_codes);
        while (order_count > 4 && length_code_lengths[order[order_count - 1]] == 0) --order_count;
    }

    // The bits of the block's header, its three bits of type first.
    std::size_t header_bits() const {
        std::size_t bits = 3 + 5 + 5 + 4 + 3 * static_cast<std::size_t>(order_count);
        for (int n = 0; n < item_count; ++n)
            bits += length_code_lengths[items[n].symbol] + repeat_bits[items[n].symbol];
        return bits;
    }
    // The codes by symbol as code | length << 16.
    void entries(std::uint32_t* to) const {
        for (int symbol = 0; symbol < kLiteralCodes; ++symbol)
            to[symbol] = literal_codes[symbol] | static_cast<std::uint32_t>(literal_lengths[symbol]) << 16;
    }
    std::uint32_t distance_entry() const {
        return distance_codes[0] | static_cast<std::uint32_t>(distance_lengths[0]) << 16;
    }
};

constexpr std::uint8_t BlockCodes::order[];
constexpr std::uint8_t BlockCodes::repeat_bits[];

// A dynamic block's header (BTYPE 2, BFINAL `last`) with these codes, put
// by `put_bits` (value, bit count).
template <class PutBits>
void put_block_header(const BlockCodes& codes, bool last, PutBits put_bits) {
    put_bits(last ? 1 : 0, 1);
    put_bits(2, 2);
    put_bits(static_cast<std::uint32_t>(codes.literal_count - 257), 5);
    put_bits(static_cast<std::uint32_t>(codes.distance_count - 1), 5);
    put_bits(static_cast<std::uint32_t>(codes.order_count - 4), 4);
    for (int n = 0; n < codes.order_count; ++n) put_bits(codes.length_code_lengths[BlockCodes::order[n]], 3);
    for (int n = 0; n < codes.item_count; ++n) {
        const BlockCodes::Item item = codes.items[n];
        put_bits(codes.length_code_codes[item.symbol], codes.length_code_lengths[item.symbol]);
        if (BlockCodes::repeat_bits[item.symbol] != 0) put_bits(item.extra, BlockCodes::repeat_bits[item.symbol]);
    }
}

}  // namespace

ZlibStream::ZlibStream(std::string& out, SymbolCounts* counts) : out_(out), counts_(counts) {
    out_ += '\x78';  // deflate, 32 KiB window
    out_ += '\x01';  // the fastest compression; the header a multiple of 31
    written_ = out_.size();
    start_ = written_;
    if (counts_ && !counts_->empty()) begin_direct_block(*counts_);
    else symbols_ = std::make_unique_for_overwrite<std::uint16_t[]>(kBlockSymbols);
}

// The one block, last, with codes from the counts of the stream before
// (every symbol one more, so that each has a code); its header goes out at
// once and each symbol after it as it comes.
void ZlibStream::begin_direct_block(const SymbolCounts& counts) {
    direct_ = true;
    std::uint32_t frequency[kLiteralCodes];
    for (int symbol = 0; symbol < kLiteralCodes; ++symbol) frequency[symbol] = counts.frequency_[symbol] + 1;
    const BlockCodes codes(frequency, 1, kDirectCodeBits);
    codes.entries(entries_);
    distance_entry_ = codes.distance_entry();
    // Room for the header and about what the last stream took.
    out_.resize(written_ + (codes.header_bits() + 7) / 8 + counts.bytes_ + counts.bytes_ / 4 + 64);
    put_block_header(codes, true, [this](std::uint32_t value, unsigned bits) { put_bits(value, bits); });
    direct_bits_ = {flush_whole_bytes(), static_cast<std::uint32_t>(bits_), bit_count_};
    bits_ = 0;
    bit_count_ = 0;
    room_end_ = reinterpret_cast<unsigned char*>(out_.data()) + out_.size() - kDirectRoom;
}

// Twice the room, the bits so far kept: a pixel's codes (or a match's) fit
// in what is left after `room_end_`.
void ZlibStream::make_room() {
    const std::size_t at = static_cast<std::size_t>(direct_bits_.to - reinterpret_cast<unsigned char*>(out_.data()));
    out_.resize(std::max<std::size_t>(2 * out_.size(), at + 2 * kDirectRoom));
    direct_bits_.to = reinterpret_cast<unsigned char*>(out_.data()) + at;
    room_end_ = reinterpret_cast<unsigned char*>(out_.data()) + out_.size() - kDirectRoom;
}

// Without GCC's pairing of scalars into vector registers, which here packs
// two of the locals into one and unpacks them again at every pixel: a
// stall each time their store is read back in halves.
[[gnu::optimize("no-tree-slp-vectorize")]]
void ZlibStream::pixels(const std::uint32_t* words, std::size_t count) {
    if (!direct_) {
        for (std::size_t n = 0; n < count; ++n) three_bytes(words[n]);
        return;
    }
    // The direct block's state in locals: the codes' stores go through a
    // byte pointer, which could alias every member.
    CodeBits bits = direct_bits_;
    std::uint32_t sum = sum_, sum_of_sums = sum_of_sums_;
    int until_reduced = until_reduced_;
    int last = last_;
    const unsigned char* room_end = room_end_;
    const std::uint32_t* entries = entries_;
    std::uint32_t* first_frequency = channel_frequency_[0];
    std::uint32_t* second_frequency = channel_frequency_[1];
    std::uint32_t* third_frequency = channel_frequency_[2];
    auto store = [&] {
        direct_bits_ = bits;
        sum_ = sum;
        sum_of_sums_ = sum_of_sums;
        until_reduced_ = until_reduced;
        last_ = last;
    };
    auto load = [&] {
        bits = direct_bits_;
        sum = sum_;
        sum_of_sums = sum_of_sums_;
        until_reduced = until_reduced_;
        last = last_;
        room_end = room_end_;
    };
    std::size_t n = 0;
    while (n < count) {
        const std::uint32_t bytes = words[n] & 0xFFFFFF;
        if (bytes == 0 && last == 0) {
            // Zeros after a zero: a run, sixteen bytes of words looked at a time.
            std::size_t end = n + 1;
            const __m128i mask = _mm_set1_epi32(0xFFFFFF), zero = _mm_setzero_si128();
            while (end + 4 <= count) {
                const __m128i four = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + end)), mask);
                const unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi32(four, zero)));
                if (zeros != 0xFFFF) {
                    end += static_cast<std::size_t>(__builtin_ctz(~zeros)) / 4;
                    goto counted;
                }
                end += 4;
            }
            while (end < count && (words[end] & 0xFFFFFF) == 0) ++end;
        counted:
            repeats_ += 3 * (end - n);
            n = end;
            continue;
        }
        if (repeats_ != 0) {
            store();
            write_repeats();
            load();
        }
        if (until_reduced < 3) {
            sum %= kAdlerBase;
            sum_of_sums %= kAdlerBase;
            until_reduced = kAdlerRun;
        }
        if (bits.to > room_end) {
            store();
            make_room();
            load();
        }
        const std::uint32_t b0 = bytes & 0xFF, b1 = bytes >> 8 & 0xFF, b2 = bytes >> 16;
        const std::uint32_t first = entries[b0], second = entries[b1];
        const unsigned first_length = first >> 16;
        bits.put((first & 0xFFFF) | (second & 0xFFFF) << first_length, first_length + (second >> 16));
        const std::uint32_t third = entries[b2];
        bits.put(third & 0xFFFF, third >> 16);
        ++first_frequency[b0];
        ++second_frequency[b1];
        ++third_frequency[b2];
        sum_of_sums += 3 * sum + 3 * b0 + 2 * b1 + b2;
        sum += b0 + b1 + b2;
        until_reduced -= 3;
        last = static_cast<int>(b2);
        ++n;
    }
    store();
}

void ZlibStream::reduce_sums() {
    sum_ %= kAdlerBase;
    sum_of_sums_ %= kAdlerBase;
    until_reduced_ = kAdlerRun;
}

void ZlibStream::write_repeats() {
    const LengthCodes& codes = length_codes();
    std::size_t left = repeats_;
    repeats_ = 0;
    std::size_t carried = 0;  // bytes the matches carry
    while (left >= 3) {
        const std::size_t length = left <= kMaxMatch ? left : left - kMaxMatch < 3 ? left - 3 : kMaxMatch;
        if (direct_) {
            if (direct_bits_.to > room_end_) make_room();
            // The length's code, its extra bits and the distance's code at once.
            const std::uint32_t code = entries_[codes.symbol[length]];
            const unsigned code_length = code >> 16, extra_bits = codes.extra_bits[length];
            send((code & 0xFFFF) | static_cast<std::uint32_t>(codes.extra[length]) << code_length |
                     (distance_entry_ & 0xFFFF) << (code_length + extra_bits),
                 code_length + extra_bits + (distance_entry_ >> 16));
        } else {
            if (count_ == kBlockSymbols) write_block(false);
            symbols_[count_++] = static_cast<std::uint16_t>(kMatchSymbol + length);
        }
        ++literal_frequency_[codes.symbol[length]];
        ++distance_used_;
        left -= length;
        carried += length;
    }
    // Adler-32 of those bytes at once: n more bytes of value v add n v to
    // the sum, and n times the sum before plus v n (n + 1) / 2 to the sum
    // of sums. While the bytes fit the run left before the sums must be
    // reduced, that is what n bytes one by one would add, and fits as
    // they would; else each product of two numbers below the modulus
    // fits 32 bits.
    if (carried != 0 && carried <= static_cast<std::size_t>(until_reduced_)) {
        const auto value = static_cast<std::uint32_t>(last_);
        const auto n = static_cast<std::uint32_t>(carried);
        sum_of_sums_ += n * sum_ + value * (n * (n + 1) / 2);
        sum_ += n * value;
        until_reduced_ -= static_cast<int>(n);
    } else if (carried != 0) {
        reduce_sums();
        const auto value = static_cast<std::uint32_t>(last_);
        const std::uint32_t n = static_cast<std::uint32_t>(carried) % kAdlerBase;
        std::uint32_t a = static_cast<std::uint32_t>(carried), b = a + 1;
        (a % 2 == 0 ? a : b) /= 2;
        const std::uint32_t triangle = (a % kAdlerBase) * (b % kAdlerBase) % kAdlerBase;
        sum_of_sums_ = (sum_of_sums_ + n * sum_ % kAdlerBase + value * triangle % kAdlerBase) % kAdlerBase;
        sum_ = (sum_ + n * value) % kAdlerBase;
    }
    for (; left > 0; --left) literal(static_cast<unsigned char>(last_));
}

void ZlibStream::put_bits(std::uint32_t value, unsigned bits) {
    bits_ |= static_cast<std::uint64_t>(value) << bit_count_;
    bit_count_ += bits;
    if (bit_count_ >= 32) {
        const auto word = static_cast<std::uint32_t>(bits_);
        std::memcpy(out_.data() + written_, &word, 4);
        written_ += 4;
        bits_ >>= 32;
        bit_count_ -= 32;
    }
}

unsigned char* ZlibStream::flush_whole_bytes() {
    unsigned char* to = reinterpret_cast<unsigned char*>(out_.data()) + written_;
    while (bit_count_ >= 8) {
        *to++ = static_cast<unsigned char>(bits_ & 0xFF);
        bits_ >>= 8;
        bit_count_ -= 8;
    }
    return to;
}

// Writes the gathered block with Huffman codes of its own (BTYPE 2), then starts the next.
void ZlibStream::write_block(bool last) {
    const LengthCodes& lengths = length_codes();
    ++literal_frequency_[kEndOfBlock];
    const BlockCodes codes(literal_frequency_, distance_used_);

    // The block's exact size, room for it, then the block.
    std::size_t bits = codes.header_bits();
    for (int symbol = 0; symbol < kLiteralCodes; ++symbol)
        bits += static_cast<std::size_t>(literal_frequency_[symbol]) * codes.literal_lengths[symbol];
    for (int symbol = 257; symbol < kLiteralCodes; ++symbol)
        bits += static_cast<std::size_t>(literal_frequency_[symbol]) * kLengthExtraBits[symbol - 257];
    bits += static_cast<std::size_t>(distance_used_) * codes.distance_lengths[0];
    out_.resize(written_ + (bits + bit_count_) / 8 + 8);

    put_block_header(codes, last, [this](std::uint32_t value, unsigned bits) { put_bits(value, bits); });
    // The symbols, with the bits in 32-bit locals (fewer steps than 64-bit
    // ones on a 32-bit machine, none through memory) and no branch: each
    // code is or-ed in, four bytes stored, and the stream moves on by the
    // whole bytes it has. Below 8 bits left over, a code of up to 15 bits
    // and the extra bits of up to 5 fit.
    CodeBits out{flush_whole_bytes(), static_cast<std::uint32_t>(bits_), bit_count_};
    auto put = [&](std::uint32_t value, unsigned length) { out.put(value, length); };
    std::uint32_t literal_entries[kLiteralCodes];  // code | length << 16
    codes.entries(literal_entries);
    const std::uint16_t* symbol = symbols_.get();
    for (const std::uint16_t* const end = symbol + count_; symbol != end; ++symbol) {
        if (*symbol < kMatchSymbol) {
            const std::uint32_t entry = literal_entries[*symbol];
            put(entry & 0xFFFF, entry >> 16);
            continue;
        }
        const unsigned length = *symbol - kMatchSymbol;
        const std::uint32_t entry = literal_entries[lengths.symbol[length]];
        put(entry & 0xFFFF, entry >> 16);
        put(lengths.extra[length], lengths.extra_bits[length]);
        put(codes.distance_codes[0], codes.distance_lengths[0]);
    }
    put(codes.literal_codes[kEndOfBlock], codes.literal_lengths[kEndOfBlock]);
    bits_ = out.pending;
    bit_count_ = out.count;
    written_ = static_cast<std::size_t>(out.to - reinterpret_cast<unsigned char*>(out_.data()));

    for (int n = 0; n < kLiteralCodes; ++n) earlier_frequency_[n] += literal_frequency_[n];
    count_ = 0;
    distance_used_ = 0;
    std::fill(std::begin(literal_frequency_), std::end(literal_frequency_), 0);
}

void ZlibStream::finish() {
    if (repeats_ != 0) write_repeats();
    if (direct_) {
        ++literal_frequency_[kEndOfBlock];
        for (int value = 0; value < 256; ++value)
            literal_frequency_[value] +=
                channel_frequency_[0][value] + channel_frequency_[1][value] + channel_frequency_[2][value];
        send(entries_[kEndOfBlock]);
        if (direct_bits_.count != 0) *direct_bits_.to++ = static_cast<unsigned char>(direct_bits_.pending);
        written_ = static_cast<std::size_t>(direct_bits_.to - reinterpret_cast<unsigned char*>(out_.data()));
        std::memcpy(earlier_frequency_, literal_frequency_, sizeof literal_frequency_);
    } else {
        write_block(true);
        while (bit_count_ > 0) {
            out_[written_++] = static_cast<char>(bits_ & 0xFF);
            bits_ >>= 8;
            bit_count_ = bit_count_ > 8 ? bit_count_ - 8 : 0;
        }
    }
    if (counts_) {
        std::memcpy(counts_->frequency_, earlier_frequency_, sizeof earlier_frequency_);
        counts_->bytes_ = written_ - start_;
        counts_->known_ = true;
    }
    out_.resize(written_);
    reduce_sums();
    const std::uint32_t adler = sum_of_sums_ << 16 | sum_;
    for (int shift = 24; shift >= 0; shift -= 8) out_ += static_cast<char>((adler >> shift) & 0xFF);
}

void append_zlib_stream(const unsigned char* data, std::size_t size, std::string& out) {
    ZlibStream stream(out);
    std::size_t at = 0;
    while (at < size) {
        if (at > 0 && at + kMinMatch <= size && load32(data + at) == data[at - 1] * 0x01010101u) {
            const std::size_t length = run_length(data, size, at, kMinMatch);
            stream.repeat(length);
            at += length;
        } else {
            stream.byte(data[at++]);
        }
    }
    stream.finish();
}

}  // namespace host::render

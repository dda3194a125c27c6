// A zlib stream written for speed: what a PNG's picture data needs when a
// picture is sent many times a second. Its only back-references are runs of
// one byte (as zlib's Z_RLE strategy finds), which is what a picture's
// filtered rows repeat: flat colours and, in a picture of what changed, the
// transparent pixels that did not. Each block has Huffman codes of its own,
// made from what it holds, so that the filtered rows' small differences
// take few bits; or, given the symbols of a stream of a like picture (the
// same gauge's last frame), one block whose codes come from those before
// its data, so that each symbol is sent as it comes instead of stored and
// read again. Any inflater reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace host::render {

// How often each literal and length symbol came in the last stream written
// with it: the codes of the next stream with it come from these, every
// symbol given a code (its count plus one), so that a symbol the last
// stream lacked still has one, if a long one.
class SymbolCounts {
public:
    static constexpr int kCodes = 286;  // literals, end of block, lengths

    bool empty() const { return !known_; }

private:
    friend class ZlibStream;
    std::uint32_t frequency_[kCodes] = {};
    std::size_t bytes_ = 0;  // of that stream, for the room the next one makes ahead
    bool known_ = false;
};

// Codes put into bits that go to memory four bytes at a time, from the
// low end: at most 7 bits are left over after a put, so that up to 24 bits
// of codes fit 32 (the bits of several codes may be put at once); four bytes
// are stored at `to`, which moves on by the whole bytes the bits have. Kept
// in a local while a block is written, its fields stay in registers.
struct CodeBits {
    unsigned char* to = nullptr;
    std::uint32_t pending = 0;
    unsigned count = 0;

    void put(std::uint32_t code, unsigned length) {
        pending |= code << count;
        count += length;
        std::memcpy(to, &pending, 4);
        const unsigned whole = count >> 3;
        to += whole;
        pending >>= 8 * whole;
        count &= 7;
    }
};

// A zlib stream appended to a string byte by byte, or a run at a time, so
// that a writer that knows where its data repeats (a stretch of pixels that
// did not change) never lays those bytes out.
class ZlibStream {
public:
    static constexpr int kLiteralCodes = SymbolCounts::kCodes;

    // Appends the stream's header to `out`, which the stream then owns
    // until finish(). With `counts` that are not empty, the stream is one
    // block with codes made from them; finish() leaves this stream's counts
    // in `counts` (when given) for the next.
    explicit ZlibStream(std::string& out, SymbolCounts* counts = nullptr);
    ZlibStream(const ZlibStream&) = delete;
    ZlibStream& operator=(const ZlibStream&) = delete;

    void byte(unsigned char value) {
        if (value == last_) {
            ++repeats_;
            return;
        }
        if (repeats_ != 0) write_repeats();
        literal(value);
    }
    // The three low bytes, the lowest first: a pixel, whose bytes seldom
    // repeat.
    void three_bytes(std::uint32_t bytes) {
        bytes &= 0xFFFFFF;
        if (bytes == 0 && last_ == 0) {
            repeats_ += 3;
            return;
        }
        if (repeats_ != 0) write_repeats();
        if (until_reduced_ < 3) reduce_sums();
        const std::uint32_t b0 = bytes & 0xFF, b1 = bytes >> 8 & 0xFF, b2 = bytes >> 16;
        if (direct_) {
            if (direct_bits_.to > room_end_) make_room();
            send(entries_[b0]);
            send(entries_[b1]);
            send(entries_[b2]);
        } else {
            if (count_ + 3 > kBlockSymbols) write_block(false);
            std::uint16_t* to = symbols_.get() + count_;
            to[0] = static_cast<std::uint16_t>(b0);
            to[1] = static_cast<std::uint16_t>(b1);
            to[2] = static_cast<std::uint16_t>(b2);
            count_ += 3;
        }
        ++literal_frequency_[b0];
        ++literal_frequency_[b1];
        ++literal_frequency_[b2];
        // Adler-32's sums over the three at once.
        sum_of_sums_ += 3 * sum_ + 3 * b0 + 2 * b1 + b2;
        sum_ += b0 + b1 + b2;
        until_reduced_ -= 3;
        last_ = static_cast<int>(b2);
    }
    // The last byte `count` times more; after at least one byte.
    void repeat(std::size_t count) { repeats_ += count; }
    // The three low bytes of each of `count` words, as three_bytes() takes
    // them one after another: the filtered pixels of a row.
    void pixels(const std::uint32_t* words, std::size_t count);
    // Ends the stream: its last block and the Adler-32 of its bytes.
    void finish();

private:
    void literal(unsigned char value) {
        if (direct_) {
            if (direct_bits_.to > room_end_) make_room();
            send(entries_[value]);
        } else {
            if (count_ == kBlockSymbols) write_block(false);
            symbols_[count_++] = value;
        }
        ++literal_frequency_[value];
        last_ = value;
        sum_ += value;
        sum_of_sums_ += sum_;
        if (--until_reduced_ <= 0) reduce_sums();
    }
    // A code of the direct block (an entry: its bits | its length << 16).
    void send(std::uint32_t entry) { direct_bits_.put(entry & 0xFFFF, entry >> 16); }
    void send(std::uint32_t code, unsigned length) { direct_bits_.put(code, length); }
    void make_room();
    void begin_direct_block(const SymbolCounts& counts);
    void write_repeats();
    void write_block(bool last);
    void reduce_sums();
    void put_bits(std::uint32_t value, unsigned bits);
    // The whole bytes of the bits not yet written, stored at written_; where
    // the next byte goes.
    unsigned char* flush_whole_bytes();

    static constexpr std::size_t kBlockSymbols = 1 << 16;
    static constexpr std::size_t kDirectRoom = 16;  // bytes past room_end_ a pixel's or a match's codes may touch
    static constexpr int kAdlerRun = 5552;  // bytes summed before 32 bits could overflow

    std::string& out_;
    SymbolCounts* counts_;
    std::size_t start_;  // where the stream's bytes begin in out_
    // The symbols' counts over the blocks before the one being gathered.
    std::uint32_t earlier_frequency_[kLiteralCodes] = {};
    // The direct block: its codes by symbol (code | length << 16), the
    // match's distance code, where its bits go and the last place from
    // which a pixel's codes (or a match's) fit the room made.
    bool direct_ = false;
    std::uint32_t entries_[kLiteralCodes] = {};
    // How often each byte came as a pixel's first, second and third byte
    // in pixels(), counted apart so that the three bytes of a grey pixel
    // (often the same) do not wait for each other's count; added to the
    // literals' counts at the end.
    std::uint32_t channel_frequency_[3][256] = {};
    std::uint32_t distance_entry_ = 0;
    CodeBits direct_bits_;
    unsigned char* room_end_ = nullptr;
    // The block being gathered: a literal byte, or kMatchSymbol + the length
    // of a match one byte back (the only distance a run needs); how often
    // each literal and length code comes, and how many matches there are.
    static constexpr std::uint16_t kMatchSymbol = 256;
    std::unique_ptr<std::uint16_t[]> symbols_;
    std::size_t count_ = 0;
    std::uint32_t literal_frequency_[kLiteralCodes] = {};
    std::uint32_t distance_used_ = 0;
    int last_ = -1;  // the last byte, -1 before the first
    std::size_t repeats_ = 0;
    // Adler-32's two sums, reduced every kAdlerRun bytes.
    std::uint32_t sum_ = 1, sum_of_sums_ = 0;
    int until_reduced_ = kAdlerRun;
    // Bits not yet written, from the low end, and where they go.
    std::size_t written_;
    std::uint64_t bits_ = 0;
    unsigned bit_count_ = 0;
};

// Appends the zlib stream of `size` bytes at `data` to `out`.
void append_zlib_stream(const unsigned char* data, std::size_t size, std::string& out);

}  // namespace host::render

// Windows-1252, the ANSI code page in which modules pass text to the "A"
// functions and in which gauges write what they show, beside the UTF-8 that
// the host, its scripts and reports, the bench's page and the simulated
// machine's control plane speak. Header only, with no Windows names, so that
// both builds use it: the Linux build's simulated layer and the host of
// either build.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace code_page {

// Windows-1252 bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the control characters of the same number, as Windows maps
// them.
inline constexpr char16_t windows_1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The UTF-16 unit of one Windows-1252 byte.
constexpr char16_t ansi_to_unit(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? windows_1252_high[byte - 0x80] : static_cast<char16_t>(byte);
}

// The Windows-1252 byte of a character, or '?' when the code page lacks it.
constexpr char ansi_from_code_point(char32_t code_point) {
    if (code_point < 0x80 || (code_point >= 0xA0 && code_point < 0x100)) return static_cast<char>(code_point);
    for (unsigned n = 0; n < 32; ++n)
        if (windows_1252_high[n] == code_point) return static_cast<char>(0x80 + n);
    return '?';
}

// Appends one code point as UTF-8; a surrogate or a number past U+10FFFF,
// which are no characters, as U+FFFD.
inline void append_utf8(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c < 0xE000) || c >= 0x110000) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character of the UTF-8 sequence at `at` and its length in bytes, or a
// length of 0 when no valid sequence starts there: a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate or a number past
// U+10FFFF.
struct Utf8Sequence {
    char32_t code_point = 0;
    std::size_t length = 0;
};

constexpr Utf8Sequence utf8_sequence_at(std::string_view text, std::size_t at) {
    if (at >= text.size()) return {};
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || text.size() - at < length) return {};
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return {};
        c = (c << 6) | (next & 0x3F);
    }
    if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c < 0xE000))
        return {};
    return {c, length};
}

// The code points of UTF-8 text; a byte that starts no valid sequence reads
// as U+FFFD, and clears `valid` when given.
inline std::u32string decode_utf8(std::string_view text, bool* all_valid = nullptr) {
    if (all_valid != nullptr) *all_valid = true;
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Sequence sequence = utf8_sequence_at(text, at);
        if (sequence.length == 0) {
            if (all_valid != nullptr) *all_valid = false;
            out += U'\uFFFD';
            ++at;
            continue;
        }
        out += sequence.code_point;
        at += sequence.length;
    }
    return out;
}

inline std::string ansi_to_utf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (char c : ansi) append_utf8(out, ansi_to_unit(static_cast<unsigned char>(c)));
    return out;
}

inline std::string utf8_to_ansi(std::string_view utf8) {
    std::string out;
    for (char32_t c : decode_utf8(utf8)) out += ansi_from_code_point(c);
    return out;
}

}  // namespace code_page

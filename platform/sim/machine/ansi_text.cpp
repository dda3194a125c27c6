#include "platform/sim/machine/ansi_text.h"

namespace winsim {

char32_t fold_case(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    switch (c) {
        case 0xFF: return 0x178;
        case 0x161: return 0x160;
        case 0x153: return 0x152;
        case 0x17E: return 0x17D;
        default: return c;
    }
}

bool same_without_case(std::string_view a, std::string_view b) {
    // An ASCII byte is a whole character in UTF-8: the names are compared a
    // byte at a time while both are ASCII, and decoded only from the first
    // character that is not (most names differ before that, or have none).
    std::size_t at = 0;
    for (; at < a.size() && at < b.size(); ++at) {
        const auto x = static_cast<unsigned char>(a[at]), y = static_cast<unsigned char>(b[at]);
        if ((x | y) >= 0x80) break;
        if (fold_case(x) != fold_case(y)) return false;
    }
    if (at == a.size() || at == b.size()) return a.size() == b.size();
    const std::u32string x = decode_utf8(a.substr(at)), y = decode_utf8(b.substr(at));
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (fold_case(x[i]) != fold_case(y[i])) return false;
    return true;
}

}  // namespace winsim

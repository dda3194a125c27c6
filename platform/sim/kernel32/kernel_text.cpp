// MultiByteToWideChar: the ANSI code page (Windows-1252, as on a western
// Windows) and UTF-8 to UTF-16. Left out: the OEM code page and every other
// code page, MB_COMPOSITE and MB_USEGLYPHCHARS.
#include <cstring>
#include <string>

#include "platform/sim/include/kernel32.h"
#include "platform/sim/machine/ansi_text.h"
#include "platform/sim/machine/call.h"

using winsim::Call;
namespace arg = winsim::arg;

extern "C" {

int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int text_size, LPWSTR wide, int wide_size) {
    // -1: the text with its terminator.
    const std::size_t length = text == nullptr || text_size < -1 ? 0
                               : text_size == -1                 ? std::strlen(text) + 1
                                                                 : static_cast<std::size_t>(text_size);
    Call call("MultiByteToWideChar", {arg::number(code_page), arg::hex(flags), arg::text(text, length),
                                      arg::number(text_size), arg::number(wide_size)});
    if (call.injected()) return call.fails_as_planned(0);
    if (text == nullptr || text_size == 0 || text_size < -1 || wide_size < 0 || (wide_size > 0 && wide == nullptr) ||
        (wide != nullptr && static_cast<const void*>(wide) == static_cast<const void*>(text)))
        return call.fails(0, ERROR_INVALID_PARAMETER);
    const bool utf8 = code_page == CP_UTF8;
    if (!utf8 && code_page != CP_ACP && code_page != CP_THREAD_ACP && code_page != 1252)
        return call.fails(0, ERROR_INVALID_PARAMETER);
    const DWORD allowed = utf8 ? MB_ERR_INVALID_CHARS : MB_PRECOMPOSED | MB_ERR_INVALID_CHARS;
    if ((flags & ~allowed) != 0) return call.fails(0, ERROR_INVALID_FLAGS);

    std::u16string units;
    const std::string_view bytes(text, length);
    if (utf8) {
        bool valid = true;
        for (char32_t c : winsim::decode_utf8(bytes, &valid)) {
            if (c >= 0x10000) {
                units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                units += static_cast<char16_t>(c);
            }
        }
        if (!valid && (flags & MB_ERR_INVALID_CHARS) != 0) return call.fails(0, ERROR_NO_UNICODE_TRANSLATION);
    } else {
        for (char c : bytes) units += winsim::ansi_to_unit(static_cast<unsigned char>(c));
    }
    const int count = static_cast<int>(units.size());
    if (wide_size == 0) return call.returns(count);
    // Nothing is written unless all of it fits.
    if (count > wide_size) return call.fails(0, ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(wide, units.data(), units.size() * sizeof(char16_t));
    return call.returns(count, {arg::number(count), arg::wide(wide, units.size())});
}

}  // extern "C"

// Text in the ANSI code page of the simulated machine, Windows-1252, which
// is what modules pass to the "A" functions, beside the UTF-8 that the
// control plane, the journal and the host's file names speak.
#pragma once

#include <string>
#include <string_view>

namespace winsim {

// The UTF-16 unit of one Windows-1252 byte. The five bytes that code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control
// characters of the same number, as Windows maps them.
char16_t ansi_to_unit(unsigned char byte);
// The Windows-1252 byte of a character, or '?' when the code page lacks it.
char ansi_from_code_point(char32_t code_point);

std::string ansi_to_utf8(std::string_view ansi);
std::string utf8_to_ansi(std::string_view utf8);

// Appends one code point as UTF-8.
void append_utf8(std::string& out, char32_t code_point);
// The code points of UTF-8 text; a byte that starts no valid sequence reads
// as U+FFFD, and clears `valid` when given.
std::u32string decode_utf8(std::string_view utf8, bool* valid = nullptr);

// Letters in upper case, for comparing names without regard to case as
// Windows does: ASCII, Latin-1 and the letters Windows-1252 adds.
char32_t fold_case(char32_t code_point);
bool same_without_case(std::string_view utf8_a, std::string_view utf8_b);

}  // namespace winsim

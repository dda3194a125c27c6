// Text in the ANSI code page of the simulated machine, Windows-1252, which
// is what modules pass to the "A" functions, beside the UTF-8 that the
// control plane, the journal and the host's file names speak. The code page
// and UTF-8 themselves are platform/code_page.h, which the host shares;
// here are the names Windows compares without regard to case.
#pragma once

#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace winsim {

using code_page::ansi_from_code_point;
using code_page::ansi_to_unit;
using code_page::ansi_to_utf8;
using code_page::append_utf8;
using code_page::decode_utf8;
using code_page::utf8_to_ansi;

// Letters in upper case, for comparing names without regard to case as
// Windows does: ASCII, Latin-1 and the letters Windows-1252 adds.
char32_t fold_case(char32_t code_point);
bool same_without_case(std::string_view utf8_a, std::string_view utf8_b);

}  // namespace winsim

// Addresses and words as hexadecimal text in the host's messages.
#pragma once

#include <cstdio>
#include <string>

#include "host/abi.h"

namespace host {

// 0x0000abcd: an address, always eight digits.
inline std::string hex_address(Address address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", address);
    return text;
}

// 0xABCD: a word, as few digits as it needs.
inline std::string hex_word(Word value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

}  // namespace host

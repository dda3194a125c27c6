// The copy-out rule of the kernel's functions that give a text into the
// caller's buffer by size (GetCurrentDirectoryA, GetTempPathA).
#pragma once

#include <cstring>
#include <string>

#include "platform/sim/include/kernel32.h"

namespace winsim {

// Copies `text` with its terminator when it fits and returns its length;
// otherwise returns the size needed, terminator included, and writes nothing.
inline DWORD copy_text_out(const std::string& text, DWORD size, LPSTR buffer) {
    if (buffer == nullptr || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

}  // namespace winsim

// Window manager functions (user32). So far: text formatting.
#pragma once

#include <cstdarg>

#include "platform/sim/windows_types.h"

extern "C" {

// Formats into `buffer` as the window manager does: %d %i %u %x %X %c %s and
// %%, with the flags '-', '#' and '0', a width, a precision (the most
// characters of a string, the fewest digits of a number) and the size
// prefixes 'l' and 'h', which choose UTF-16 or 8-bit text for %c and %s;
// %C and %S take UTF-16 text. Numbers are 32-bit. No floating point.
// At most 1024 bytes are written, terminator included. Returns the number of
// characters written, without the terminator.
int WINAPIV wsprintfA(LPSTR buffer, LPCSTR format, ...);
int WINAPI wvsprintfA(LPSTR buffer, LPCSTR format, va_list arguments);
}

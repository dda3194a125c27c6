// wsprintfA and wvsprintfA: the window manager's own small printf.
//
// A conversion is %[flags][width][.precision][size]type:
//   flags      '-' left-justify in the width, '0' pad numbers with zeros,
//              '#' put 0x or 0X before a hexadecimal number
//   width      the fewest characters a conversion produces (never truncates)
//   precision  strings: the most characters taken; numbers: the fewest
//              digits, 0 or a bare '.' counting as 1
//   size       'h' 8-bit text, 'l' UTF-16 text; numbers are 32-bit with
//              either prefix
//   type       d i (signed), u, x X (hexadecimal), c, s, C S (UTF-16 in
//              this 8-bit function), % (a percent sign)
// Any other type character is copied as it stands and takes no argument.
// Output stops at 1023 characters and is always terminated.
#include <cstdint>
#include <cstring>

#include "platform/sim/include/user32.h"

namespace {

constexpr std::size_t output_limit = 1024;  // bytes, terminator included

class Output {
public:
    explicit Output(char* buffer) : buffer_(buffer) {}

    void put(char c) {
        if (length_ < output_limit - 1) buffer_[length_++] = c;
    }
    void put(char c, std::size_t count) {
        for (std::size_t n = 0; n < count; ++n) put(c);
    }
    void put(const char* text, std::size_t count) {
        for (std::size_t n = 0; n < count; ++n) put(text[n]);
    }
    int finish() {
        buffer_[length_] = '\0';
        return static_cast<int>(length_);
    }

private:
    char* buffer_;
    std::size_t length_ = 0;
};

struct Conversion {
    bool left = false;
    bool zero = false;
    bool prefix = false;
    std::size_t width = 0;
    bool has_precision = false;
    std::size_t precision = 0;
    char size = 0;  // 'h', 'l' or 0
};

// The arguments, read one by one; va_list cannot be passed by reference
// portably, so it travels inside this.
struct Arguments {
    va_list list;
};

// Longer widths and precisions than the output could ever hold stop counting.
std::size_t read_count(const char*& format) {
    std::size_t count = 0;
    while (*format >= '0' && *format <= '9') {
        if (count < output_limit) count = count * 10 + static_cast<std::size_t>(*format - '0');
        ++format;
    }
    return count;
}

void put_padded(Output& out, const Conversion& conversion, const char* text, std::size_t length) {
    const std::size_t padding = conversion.width > length ? conversion.width - length : 0;
    if (!conversion.left) out.put(' ', padding);
    out.put(text, length);
    if (conversion.left) out.put(' ', padding);
}

// A UTF-16 unit as an 8-bit character: ASCII and Latin-1 letters keep their
// code, the rest becomes '?', as the ANSI code page has no place for them.
char narrow(std::uint16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    return '?';
}

void put_text(Output& out, const Conversion& conversion, const char* text) {
    if (text == nullptr) text = "(null)";
    std::size_t length = 0;
    while (text[length] != '\0' && (!conversion.has_precision || length < conversion.precision)) ++length;
    put_padded(out, conversion, text, length);
}

void put_wide_text(Output& out, const Conversion& conversion, const std::uint16_t* text) {
    if (text == nullptr) {
        put_text(out, conversion, nullptr);
        return;
    }
    std::size_t length = 0;
    while (text[length] != 0 && (!conversion.has_precision || length < conversion.precision)) ++length;
    const std::size_t padding = conversion.width > length ? conversion.width - length : 0;
    if (!conversion.left) out.put(' ', padding);
    for (std::size_t n = 0; n < length; ++n) out.put(narrow(text[n]));
    if (conversion.left) out.put(' ', padding);
}

void put_number(Output& out, const Conversion& conversion, std::uint32_t magnitude, bool negative, unsigned base,
                bool upper) {
    const char* digit_set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[16];
    std::size_t count = 0;
    do {
        digits[count++] = digit_set[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);

    const std::size_t least_digits = conversion.has_precision && conversion.precision > 1 ? conversion.precision : 1;
    const std::size_t precision_zeros = least_digits > count ? least_digits - count : 0;
    const char* lead = negative ? "-" : "";
    if (conversion.prefix && base == 16) lead = upper ? "0X" : "0x";
    const std::size_t lead_length = std::strlen(lead);
    const std::size_t length = lead_length + precision_zeros + count;
    const std::size_t padding = conversion.width > length ? conversion.width - length : 0;

    if (!conversion.left && !conversion.zero) out.put(' ', padding);
    out.put(lead, lead_length);
    if (!conversion.left && conversion.zero) out.put('0', padding);
    out.put('0', precision_zeros);
    while (count > 0) out.put(digits[--count]);
    if (conversion.left) out.put(' ', padding);
}

void put_signed(Output& out, const Conversion& conversion, Arguments& arguments) {
    const std::int32_t value = va_arg(arguments.list, int);
    const bool negative = value < 0;
    // The magnitude of the most negative value still fits the unsigned type.
    const std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    put_number(out, conversion, magnitude, negative, 10, false);
}

void put_unsigned(Output& out, const Conversion& conversion, Arguments& arguments, unsigned base, bool upper) {
    const std::uint32_t value = va_arg(arguments.list, unsigned int);
    put_number(out, conversion, value, false, base, upper);
}

// One conversion; `format` points past the '%' and is left past the type.
void convert(Output& out, const char*& format, Arguments& arguments) {
    Conversion conversion;
    for (;; ++format) {
        if (*format == '-') conversion.left = true;
        else if (*format == '0') conversion.zero = true;
        else if (*format == '#') conversion.prefix = true;
        else break;
    }
    conversion.width = read_count(format);
    if (*format == '.') {
        ++format;
        conversion.has_precision = true;
        conversion.precision = read_count(format);
    }
    if (*format == 'h' || *format == 'l') conversion.size = *format++;

    const char type = *format;
    if (type == '\0') return;
    ++format;
    switch (type) {
        case 'd':
        case 'i': put_signed(out, conversion, arguments); break;
        case 'u': put_unsigned(out, conversion, arguments, 10, false); break;
        case 'x': put_unsigned(out, conversion, arguments, 16, false); break;
        case 'X': put_unsigned(out, conversion, arguments, 16, true); break;
        case 'c':
        case 'C': {
            const int value = va_arg(arguments.list, int);
            const bool wide = conversion.size == 'l' || (type == 'C' && conversion.size != 'h');
            const char c = wide ? narrow(static_cast<std::uint16_t>(value)) : static_cast<char>(value);
            put_padded(out, conversion, &c, 1);
            break;
        }
        case 's':
        case 'S': {
            const bool wide = conversion.size == 'l' || (type == 'S' && conversion.size != 'h');
            if (wide) put_wide_text(out, conversion, va_arg(arguments.list, const std::uint16_t*));
            else put_text(out, conversion, va_arg(arguments.list, const char*));
            break;
        }
        default: out.put(type); break;  // '%' and every character that names no conversion
    }
}

}  // namespace

extern "C" {

int WINAPI wvsprintfA(LPSTR buffer, LPCSTR format, va_list list) {
    Output out(buffer);
    Arguments arguments;
    va_copy(arguments.list, list);
    while (*format != '\0') {
        if (*format != '%') {
            out.put(*format++);
            continue;
        }
        ++format;
        convert(out, format, arguments);
    }
    va_end(arguments.list);
    return out.finish();
}

int WINAPIV wsprintfA(LPSTR buffer, LPCSTR format, ...) {
    va_list list;
    va_start(list, format);
    const int length = wvsprintfA(buffer, format, list);
    va_end(list);
    return length;
}
}

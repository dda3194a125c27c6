#include "host/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

std::string format_number(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    if (value == 0.0) return "0";  // no "-0" in reports
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string number_text(double value) {
    if (std::isnan(value)) return "not a number";
    if (std::isinf(value)) return value > 0 ? "infinity" : "-infinity";
    if (value == 0) return "0";
    // The shortest digits in exponent form, "-d.ddde+XX", laid out again
    // with the point where it belongs.
    char scientific[40];
    const auto result =
        std::to_chars(scientific, scientific + sizeof scientific - 1, value, std::chars_format::scientific);
    *result.ptr = '\0';
    const char* exponent_at = std::find(scientific, result.ptr, 'e');
    const int exponent = std::atoi(exponent_at + 1);
    std::string digits;
    for (const char* c = scientific; c != exponent_at; ++c)
        if (*c >= '0' && *c <= '9') digits += *c;
    const int count = static_cast<int>(digits.size());
    std::string text = value < 0 ? "-" : "";
    if (exponent >= count - 1) {
        text += digits + std::string(static_cast<std::size_t>(exponent - (count - 1)), '0');
    } else if (exponent >= 0) {
        text += digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
                digits.substr(static_cast<std::size_t>(exponent) + 1);
    } else {
        text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return text;
}

std::string seconds_text(double seconds, int decimals) {
    // Sized first: a large number has as many digits as it needs.
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals, seconds);
    std::string shown(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    std::snprintf(shown.data(), shown.size(), "%.*f", decimals, seconds);
    shown.pop_back();  // the terminator
    if (shown.find('.') != std::string::npos) {
        while (shown.back() == '0') shown.pop_back();
        if (shown.back() == '.') shown.pop_back();
    }
    if (shown == "-0") shown = "0";
    return shown;
}

}  // namespace host

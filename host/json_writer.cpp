#include "host/json_writer.h"

#include <cmath>
#include <cstdio>

#include "host/number_text.h"
#include "platform/code_page.h"

namespace host {

std::string json_text(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (std::size_t at = 0; at < text.size();) {
        const code_page::Utf8Sequence sequence = code_page::utf8_sequence_at(text, at);
        if (sequence.length == 0) {
            out += "\\ufffd";
            ++at;
            continue;
        }
        if (sequence.length > 1) {
            out.append(text, at, sequence.length);
            at += sequence.length;
            continue;
        }
        const char c = text[at++];
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string json_ansi_text(std::string_view ansi) { return json_text(code_page::ansi_to_utf8(ansi)); }

std::string json_number(double value) {
    if (!std::isfinite(value)) return json_text(format_number(value));
    return format_number(value);
}

}  // namespace host

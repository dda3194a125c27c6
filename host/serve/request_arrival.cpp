#include "host/serve/request_arrival.h"

#include <cctype>
#include <charconv>
#include <cstdint>

namespace host::serve {
namespace {

bool same_letters(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t n = 0; n < text.size(); ++n)
        if (std::tolower(static_cast<unsigned char>(text[n])) != lower[n]) return false;
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

RequestArrival request_arrival(std::string_view bytes, std::size_t most_body_bytes) {
    RequestArrival result;
    const std::size_t end = bytes.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        result.arrival = bytes.size() > most_head_bytes ? Arrival::too_long : Arrival::incomplete;
        return result;
    }
    if (end + 4 > most_head_bytes) {
        result.arrival = Arrival::too_long;
        return result;
    }
    result.head_bytes = end + 4;
    // The header lines after the request line.
    std::string_view rest = bytes.substr(0, end + 2);
    rest.remove_prefix(std::min(rest.size(), rest.find("\r\n") + 2));
    std::uint64_t length = 0;
    bool chunked = false, expects = false;
    while (!rest.empty()) {
        const std::size_t line_end = rest.find("\r\n");
        const std::string_view line = rest.substr(0, line_end);
        rest.remove_prefix(line_end + 2);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = trimmed(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (same_letters(name, "content-length")) {
            std::uint64_t parsed = 0;
            const auto [at, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
            // A length that is no number is the server's to refuse: it is
            // taken as one over the largest, so that nothing waits for it.
            length = error == std::errc() && at == value.data() + value.size() ? parsed : UINT64_MAX;
        } else if (same_letters(name, "transfer-encoding")) {
            chunked = true;
        } else if (same_letters(name, "expect")) {
            expects = true;
        }
    }
    if (chunked || length > most_body_bytes) {
        result.arrival = Arrival::head_only;
        return result;
    }
    if (bytes.size() - result.head_bytes >= length) {
        result.arrival = Arrival::whole;
        return result;
    }
    result.expects_continue = expects;
    return result;
}

}  // namespace host::serve

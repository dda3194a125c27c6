// Whether the bytes a connection has sent so far hold a whole HTTP request:
// its head (up to the empty line) and the body its Content-Length gives. The
// bench's reception (guarded_http_server.h) hands a connection to a worker
// only then, so that no worker ever waits for a slow client.
#pragma once

#include <cstddef>
#include <string_view>

namespace host::serve {

enum class Arrival {
    incomplete,  // more is to come
    whole,       // the head and all of its body
    head_only,   // a head whose body is not waited for (chunked, or over the
                 // largest body taken): the server refuses it from the head
    too_long,    // no end of the head within the longest head taken
};

struct RequestArrival {
    Arrival arrival = Arrival::incomplete;
    std::size_t head_bytes = 0;  // up to and with the empty line, once known
    bool expects_continue = false;  // "Expect: 100-continue" with the body still to come
};

inline constexpr std::size_t most_head_bytes = 16 * 1024;

RequestArrival request_arrival(std::string_view bytes, std::size_t most_body_bytes);

}  // namespace host::serve

// The bench's HTTP server: cpp-httplib's routing and answers, with the
// connections kept so that slow or hostile clients never take the workers
// a page needs. cpp-httplib alone gives a connection a worker from the
// moment it is accepted until it closes, and bounds each read of it, not a
// request: clients that send a byte now and then held every worker.
//
// Here a connection waits for its request in the reception, one thread that
// polls every waiting connection and holds no worker. A connection gets a
// worker only once a whole request has come (its head and the body its
// Content-Length gives, request_arrival.h), and goes back to the reception
// after the answer, unless its next request comes whole within `serve_on`
// of the answer: a client that sends its requests one behind the other on a
// kept-alive connection is served on by the same worker, without the two
// hand-offs (and the reception's wake) a request would cost otherwise. A
// worker so waits at most `serve_on` for a client, never for a slow one.
// A request must come whole within `request` of its first byte, and the first byte within `idle` of the connection's opening or of
// the last answer; else the connection is closed. A client (a peer address)
// holds at most `most_waiting_per_client` waiting connections: one more
// closes the one of that client that has waited longest (a page's requests
// come whole at once; only a slow client's wait). On 127.0.0.1 every client
// has the same address: then this bounds the waiting connections of all.
//
// An answer that says "Connection: close" (every refusal) ends its
// connection at once: it is shut for writing, and the reception drops what
// the client still sends for a moment before it closes it, so that the
// client reads the answer instead of a reset.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/serve/connection_stream.h"

namespace host::serve {

struct ConnectionLimits {
    std::size_t workers = 48;
    std::chrono::milliseconds idle{5000};
    std::chrono::milliseconds request{2000};
    std::chrono::milliseconds linger{1000};  // a closing connection's last reads
    // How long a worker waits for the next request on the connection it answered.
    std::chrono::microseconds serve_on{1000};
    std::size_t most_waiting_per_client = 128;
    std::size_t most_body_bytes = 64 * 1024;
};

class GuardedHttpServer : public httplib::Server {
public:
    explicit GuardedHttpServer(ConnectionLimits limits = {});
    ~GuardedHttpServer() override;
    GuardedHttpServer(const GuardedHttpServer&) = delete;
    GuardedHttpServer& operator=(const GuardedHttpServer&) = delete;

    // Closes every connection and ends the reception and the workers, after
    // the workers' answers in hand (an event stream ends when its page is
    // told so). Call once the listening loop has ended; again does nothing.
    void close_connections();

private:
    // Called by cpp-httplib for each accepted connection, on its listening
    // thread: the connection goes to the reception.
    bool process_and_close_socket(socket_t sock) override;

    void receive();  // the reception thread
    void answer(std::shared_ptr<Connection> connection);  // on a worker
    enum class NextRequest { whole, not_yet, closed };
    // On the worker that answered: whether the connection's next request is
    // whole within serve_on (or sent already), reading what comes meanwhile.
    NextRequest next_request_soon(Connection& connection);
    void wait_again(std::shared_ptr<Connection> connection);
    void wake();
    // The connection's next request is whole (or will never be): to a worker.
    bool ready(Connection& connection);

    const ConnectionLimits limits_;
    httplib::ThreadPool workers_;
    int wake_ = -1;  // an eventfd the reception polls beside the connections
    std::mutex mutex_;
    std::deque<std::shared_ptr<Connection>> arrivals_;  // for the reception to take
    bool stopping_ = false;
    bool closed_ = false;
    std::thread reception_;
};

}  // namespace host::serve

// One connection of the bench's HTTP server as cpp-httplib reads and writes
// it while a worker answers one request. The request's bytes are mostly
// here already (the reception read them, guarded_http_server.h); a read
// that must wait for more waits at most until the request's deadline, so a
// request, not each read, has a time limit. The answer's head is held back
// and sent with the first piece of its body, so that an answer leaves in one
// send (the socket has TCP_NODELAY: nothing waits for an acknowledgement).
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>

namespace host::serve {

using Clock = std::chrono::steady_clock;

// A connection's socket (non-blocking) and what it sent that no request has
// taken yet.
struct Connection {
    int socket = -1;
    std::string client;  // the peer's address
    int client_port = 0;
    // This end's address, asked once (every request's answer is told it).
    std::string local;
    int local_port = 0;
    std::string received;
    Clock::time_point waiting_since{};  // accepted, or the last answer sent
    Clock::time_point first_byte{};     // of the request awaited, once one came
    bool has_first_byte = false;
    bool continue_sent = false;  // "100 Continue" answered the request awaited
    bool closing = false;        // answered and shut for writing: what comes is dropped
};

class ConnectionStream final : public httplib::Stream {
public:
    static constexpr std::chrono::seconds write_wait{5};

    ConnectionStream(Connection& connection, Clock::time_point deadline)
        : connection_(connection), deadline_(deadline) {}
    // What the request left unread (a next request sent at once) stays with the connection.
    ~ConnectionStream() override { connection_.received.erase(0, taken_); }
    ConnectionStream(const ConnectionStream&) = delete;
    ConnectionStream& operator=(const ConnectionStream&) = delete;

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return connection_.socket; }

    // Sends what is held back; false when the connection failed.
    bool flush();
    // The answer said "Connection: close".
    bool answer_closes() const { return answer_closes_; }

private:
    // Sends `size` bytes, waiting while the socket is full; false when the connection failed.
    bool send_all(const char* data, std::size_t size);

    Connection& connection_;
    const Clock::time_point deadline_;
    std::size_t taken_ = 0;  // of connection_.received
    std::string pending_;    // the head, until the body's first piece
    bool in_head_ = true;
    bool answer_closes_ = false;
    bool failed_ = false;
};

// The peer's and this end's addresses of the connection's socket, asked of
// the kernel once, when it is accepted.
void learn_addresses(Connection& connection);

// Waits until the socket is readable (POLLIN) or writable (POLLOUT), at most
// until `until`; false when the time ran out or the socket failed.
bool wait_for_socket(int socket, short events, Clock::time_point until);

}  // namespace host::serve

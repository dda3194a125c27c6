#include "host/serve/connection_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host::serve {
namespace {

void address_of(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

}  // namespace

bool wait_for_socket(int socket, short events, Clock::time_point until) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left < 0) return false;
        pollfd entry{socket, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, 60'000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return false;
        if (ready == 0) continue;  // the loop looks at the time again
        if ((entry.revents & events) != 0) return true;
        return false;  // an error or a hang-up with nothing to read
    }
}

bool ConnectionStream::is_readable() const {
    return taken_ < connection_.received.size() || wait_for_socket(connection_.socket, POLLIN, deadline_);
}

bool ConnectionStream::is_writable() const {
    return !failed_ && wait_for_socket(connection_.socket, POLLOUT, Clock::now() + write_wait);
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    std::string& received = connection_.received;
    if (taken_ < received.size()) {
        const std::size_t count = std::min(size, received.size() - taken_);
        std::memcpy(ptr, received.data() + taken_, count);
        taken_ += count;
        if (taken_ == received.size()) {
            received.clear();
            taken_ = 0;
        }
        return static_cast<ssize_t>(count);
    }
    for (;;) {
        const ssize_t got = ::recv(connection_.socket, ptr, size, 0);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        if (!wait_for_socket(connection_.socket, POLLIN, deadline_)) return -1;
    }
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    if (failed_) return -1;
    // Once the head has gone, a piece of the body goes straight from where it lies.
    if (!in_head_ && pending_.empty()) return send_all(ptr, size) ? static_cast<ssize_t>(size) : -1;
    pending_.append(ptr, size);
    if (in_head_) {
        const std::size_t end = pending_.find("\r\n\r\n");
        if (end == std::string::npos) return static_cast<ssize_t>(size);
        const std::string_view head(pending_.data(), end + 4);
        // An interim answer (100 Continue) goes at once; the answer's own head follows.
        if (head.starts_with("HTTP/1.1 1")) return flush() ? static_cast<ssize_t>(size) : -1;
        in_head_ = false;
        if (head.find("\r\nConnection: close\r\n") != std::string_view::npos) answer_closes_ = true;
        // The head waits for the body's first piece, or for flush() at the end of the answer.
        if (end + 4 == pending_.size()) return static_cast<ssize_t>(size);
    }
    return flush() ? static_cast<ssize_t>(size) : -1;
}

bool ConnectionStream::flush() {
    send_all(pending_.data(), pending_.size());
    pending_.clear();
    return !failed_;
}

bool ConnectionStream::send_all(const char* data, std::size_t size) {
    std::size_t sent = 0;
    while (!failed_ && sent < size) {
        const ssize_t done = ::send(connection_.socket, data + sent, size - sent, MSG_NOSIGNAL);
        if (done > 0) {
            sent += static_cast<std::size_t>(done);
        } else if (done < 0 && errno == EINTR) {
            continue;
        } else if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait_for_socket(connection_.socket, POLLOUT, Clock::now() + write_wait)) failed_ = true;
        } else {
            failed_ = true;
        }
    }
    return !failed_;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    ip = connection_.client;
    port = connection_.client_port;
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    ip = connection_.local;
    port = connection_.local_port;
}

void learn_addresses(Connection& connection) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(connection.socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        address_of(address, connection.client, connection.client_port);
    address = {};
    length = sizeof address;
    if (getsockname(connection.socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        address_of(address, connection.local, connection.local_port);
}

}  // namespace host::serve

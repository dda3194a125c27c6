#include "host/serve/guarded_http_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/serve/request_arrival.h"

namespace host::serve {
namespace {

// cpp-httplib's queue for accepted connections: each is handed on at once,
// on the listening thread, to the reception.
class HandOver final : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

void close_socket(Connection& connection) {
    if (connection.socket >= 0) ::close(connection.socket);
    connection.socket = -1;
}

enum class Next { wait, answer, close };

}  // namespace

GuardedHttpServer::GuardedHttpServer(ConnectionLimits limits)
    : limits_(limits), workers_(limits.workers), wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    new_task_queue = [] { return new HandOver; };
    // What the Keep-Alive header tells the client: the reception's wait.
    set_keep_alive_timeout(std::max<time_t>(1, std::chrono::duration_cast<std::chrono::seconds>(limits_.idle).count()));
    reception_ = std::thread([this] { receive(); });
}

GuardedHttpServer::~GuardedHttpServer() {
    close_connections();
    if (wake_ >= 0) ::close(wake_);
}

void GuardedHttpServer::close_connections() {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        closed_ = stopping_ = true;
    }
    wake();
    reception_.join();
    workers_.shutdown();
    std::lock_guard lock(mutex_);
    for (auto& connection : arrivals_) close_socket(*connection);
    arrivals_.clear();
}

void GuardedHttpServer::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
    const int flags = fcntl(sock, F_GETFL);
    fcntl(sock, F_SETFL, flags | O_NONBLOCK);
    // An answer's pieces go out at once, never held for the acknowledgement
    // of the one before (which the client delays): that cost 40 ms a request.
    const int on = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto connection = std::make_shared<Connection>();
    connection->socket = sock;
    learn_addresses(*connection);
    connection->waiting_since = Clock::now();
    std::lock_guard lock(mutex_);
    if (stopping_) {
        close_socket(*connection);
        return false;
    }
    arrivals_.push_back(std::move(connection));
    wake();
    return true;
}

bool GuardedHttpServer::ready(Connection& connection) {
    const RequestArrival arrival = request_arrival(connection.received, limits_.most_body_bytes);
    if (arrival.expects_continue && !connection.continue_sent) {
        // The client waits for this before it sends the body. cpp-httplib
        // says it again when it reads the head, which a client takes as the
        // same interim answer.
        static constexpr char go_on[] = "HTTP/1.1 100 Continue\r\n\r\n";
        [[maybe_unused]] const ssize_t sent = ::send(connection.socket, go_on, sizeof go_on - 1, MSG_NOSIGNAL);
        connection.continue_sent = true;
    }
    return arrival.arrival == Arrival::whole || arrival.arrival == Arrival::head_only;
}

void GuardedHttpServer::receive() {
    std::vector<std::shared_ptr<Connection>> waiting;
    std::vector<pollfd> polled;
    char chunk[16384];
    auto deadline_of = [this](const Connection& connection) {
        if (connection.closing) return connection.waiting_since + limits_.linger;
        return connection.has_first_byte ? connection.first_byte + limits_.request : connection.waiting_since + limits_.idle;
    };
    for (;;) {
        std::deque<std::shared_ptr<Connection>> fresh;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            fresh.swap(arrivals_);
        }
        for (auto& connection : fresh) {
            // A client at its limit of waiting connections loses the one that has waited longest.
            const auto of_client = [&](const std::shared_ptr<Connection>& other) { return other->client == connection->client; };
            if (static_cast<std::size_t>(std::count_if(waiting.begin(), waiting.end(), of_client)) >=
                limits_.most_waiting_per_client) {
                auto oldest = waiting.end();
                for (auto it = waiting.begin(); it != waiting.end(); ++it)
                    if (of_client(*it) && (oldest == waiting.end() || (*it)->waiting_since < (*oldest)->waiting_since))
                        oldest = it;
                close_socket(**oldest);
                waiting.erase(oldest);
            }
            // A request sent right behind the last one may be whole already.
            if (!connection->closing && ready(*connection)) {
                workers_.enqueue([this, connection] { answer(connection); });
                continue;
            }
            waiting.push_back(std::move(connection));
        }

        Clock::time_point nearest = Clock::now() + std::chrono::seconds(60);
        polled.assign(1, pollfd{wake_, POLLIN, 0});
        for (const auto& connection : waiting) {
            nearest = std::min(nearest, deadline_of(*connection));
            polled.push_back({connection->socket, POLLIN, 0});
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nearest - Clock::now()).count();
        const int count = ::poll(polled.data(), polled.size(), static_cast<int>(std::max<long long>(wait + 1, 0)));
        if (count < 0 && errno != EINTR) break;
        std::uint64_t woken = 0;
        [[maybe_unused]] const ssize_t read_wake = ::read(wake_, &woken, sizeof woken);

        const Clock::time_point now = Clock::now();
        std::vector<std::shared_ptr<Connection>> still;
        still.reserve(waiting.size());
        for (std::size_t n = 0; n < waiting.size(); ++n) {
            auto& connection = waiting[n];
            Next next = Next::wait;
            if (count > 0 && polled[n + 1].revents != 0) {
                for (;;) {
                    const ssize_t got = ::recv(connection->socket, chunk, sizeof chunk, 0);
                    if (got > 0) {
                        if (!connection->closing) {
                            connection->received.append(chunk, static_cast<std::size_t>(got));
                            if (!connection->has_first_byte) {
                                connection->has_first_byte = true;
                                connection->first_byte = now;
                            }
                            if (connection->received.size() > most_head_bytes + limits_.most_body_bytes) break;
                        }
                        // Less than asked for: the socket is read out, no need to ask again.
                        if (static_cast<std::size_t>(got) < sizeof chunk) break;
                        continue;
                    }
                    if (got < 0 && errno == EINTR) continue;
                    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
                    next = Next::close;  // the client closed, or the connection failed
                    break;
                }
                if (next == Next::wait && !connection->closing) {
                    const RequestArrival arrival = request_arrival(connection->received, limits_.most_body_bytes);
                    if (arrival.arrival == Arrival::too_long) next = Next::close;
                    else if (ready(*connection)) next = Next::answer;
                }
            }
            if (next == Next::wait && now >= deadline_of(*connection)) next = Next::close;
            if (next == Next::answer) workers_.enqueue([this, connection] { answer(connection); });
            else if (next == Next::close) close_socket(*connection);
            else still.push_back(std::move(connection));
        }
        waiting.swap(still);
    }
    for (auto& connection : waiting) close_socket(*connection);
}

void GuardedHttpServer::answer(std::shared_ptr<Connection> connection) {
    for (;;) {
        bool client_closes = false, answered = false, closes = false;
        {
            ConnectionStream stream(*connection, connection->first_byte + limits_.request);
            answered = process_request(stream, false, client_closes, nullptr);
            answered = stream.flush() && answered;
            closes = stream.answer_closes();
        }
        if (!answered) {
            close_socket(*connection);
            return;
        }
        // What the client sent behind the request is the next one's beginning.
        const Clock::time_point now = Clock::now();
        connection->waiting_since = now;
        connection->continue_sent = false;
        connection->has_first_byte = !connection->received.empty();
        connection->first_byte = now;
        if (client_closes || closes) {
            ::shutdown(connection->socket, SHUT_WR);
            connection->closing = true;
            connection->received.clear();
            break;
        }
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;  // wait_again closes it
        }
        const NextRequest next = next_request_soon(*connection);
        if (next == NextRequest::closed) {
            close_socket(*connection);
            return;
        }
        if (next == NextRequest::not_yet) break;
    }
    wait_again(std::move(connection));
}

GuardedHttpServer::NextRequest GuardedHttpServer::next_request_soon(Connection& connection) {
    const Clock::time_point until = Clock::now() + limits_.serve_on;
    char chunk[16384];
    for (;;) {
        if (!connection.received.empty()) {
            const RequestArrival arrival = request_arrival(connection.received, limits_.most_body_bytes);
            if (arrival.arrival == Arrival::too_long) return NextRequest::closed;
            if (ready(connection)) return NextRequest::whole;
        }
        const auto left = until - Clock::now();
        if (left <= Clock::duration::zero()) return NextRequest::not_yet;
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec wait{static_cast<time_t>(nanoseconds / 1'000'000'000), static_cast<long>(nanoseconds % 1'000'000'000)};
        pollfd entry{connection.socket, POLLIN, 0};
        const int count = ::ppoll(&entry, 1, &wait, nullptr);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return NextRequest::closed;
        if (count == 0) return NextRequest::not_yet;
        for (;;) {
            const ssize_t got = ::recv(connection.socket, chunk, sizeof chunk, 0);
            if (got > 0) {
                if (!connection.has_first_byte) {
                    connection.has_first_byte = true;
                    connection.first_byte = Clock::now();
                }
                connection.received.append(chunk, static_cast<std::size_t>(got));
                // Less than asked for: the socket is read out, no need to ask again.
                if (static_cast<std::size_t>(got) < sizeof chunk) break;
                if (connection.received.size() > most_head_bytes + limits_.most_body_bytes) break;
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            return NextRequest::closed;  // the client closed, or the connection failed
        }
    }
}

void GuardedHttpServer::wait_again(std::shared_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    if (stopping_) {
        close_socket(*connection);
        return;
    }
    arrivals_.push_back(std::move(connection));
    wake();
}

}  // namespace host::serve

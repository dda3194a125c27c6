// The HTTP side of the live bench: the page, the JSON API and the event
// stream, on 127.0.0.1 only. Every request is checked before it is routed:
// its Host header must name this server (127.0.0.1:PORT or localhost:PORT),
// so that a page whose domain was rebound to this address cannot use it; a
// POST that carries an Origin must come from this server's own page; bodies
// over 64 KiB are refused, and so is a body sent in chunks, from the head,
// before anything waits for the body. A refusal is a 4xx with
// {"error":"sentence"}, changes nothing, is logged to the pages, and closes
// its connection. The connections are kept by GuardedHttpServer: a slow
// client holds no worker.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "host/serve/event_stream.h"
#include "host/serve/file_chooser.h"
#include "host/serve/modal_bridge.h"
#include "host/serve/panel_engine.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace host::serve {

class GuardedHttpServer;

class BenchServer {
public:
    static constexpr std::size_t most_body_bytes = 64 * 1024;

    BenchServer(PanelEngine& engine, EventStream& events, ModalBridge& modal);
    ~BenchServer();
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    // Binds 127.0.0.1:port (a free port for 0); returns the port, or -1.
    int bind(int port);
    // Serves until stop(); call after bind(). stop() may come from another
    // thread at any time, even before listen() has begun: listen() then
    // returns at once.
    void listen();
    void stop();
    int port() const { return port_; }

private:
    void routes();
    void refuse(const httplib::Request& request, httplib::Response& response, int status, const std::string& sentence);
    bool busy_with_modal(const httplib::Request& request, httplib::Response& response);
    bool run_on_panel(const httplib::Request& request, httplib::Response& response, const std::function<void()>& task);

    PanelEngine& engine_;
    EventStream& events_;
    ModalBridge& modal_;
    FileChooser files_;
    std::unique_ptr<GuardedHttpServer> server_;
    std::atomic<int> port_{-1};
    std::atomic<bool> listening_{false};
    std::atomic<bool> stopping_{false};
    // The value last set through each field of the variable table (0 until
    // set), in the field's unit: the bench's record, which the scenarios'
    // `set` lines, made on the panel thread, do not change.
    std::mutex recording_mutex_;
    std::string last_recording_;  // the script of the last recording ended
    std::mutex variables_mutex_;
    std::map<std::string, double> field_values_;
};

}  // namespace host::serve

// serve-bench: what a request to the live bench (panel-host serve) costs,
// with Google Benchmark (the frame and its options: host/bench/bench_program.h).
// The server runs in this process on a free port with no gauges, so that
// only the HTTP side is measured: its reading of a request, its routing and
// its writing of the answer.
//
// Cases:
//   serve/kept-alive      GET /api/gauges on one connection kept alive, as a
//                         page's requests go
//   serve/new-connection  GET /api/gauges on a new connection each time
//   serve/page-script     GET /app.js (a larger body) on one kept-alive connection
#include <httplib.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/bench/bench_program.h"
#include "host/serve/bench_server.h"
#include "host/serve/event_stream.h"
#include "host/serve/modal_bridge.h"
#include "host/serve/panel_engine.h"

namespace {

using host::bench::Case;
using host::bench::CaseRun;
using host::bench::Kind;
namespace serve = host::serve;

class ServeRun : public CaseRun {
public:
    ServeRun(std::string path, bool keep_alive)
        : path_(std::move(path)),
          engine_({}, 18, {}, events_),
          modal_({[](const std::string&, const std::string&) {}, [](const std::string&) {}, [] { return std::size_t{0}; }}),
          server_(engine_, events_, modal_) {
        const int port = server_.bind(0);
        if (port <= 0) throw std::runtime_error("serve-bench: cannot listen on 127.0.0.1");
        listening_ = std::thread([this] { server_.listen(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port);
        client_->set_keep_alive(keep_alive);
        client_->set_read_timeout(10, 0);
    }
    ~ServeRun() override {
        client_.reset();
        server_.stop();
        listening_.join();
    }

    void iteration() override {
        const auto reply = client_->Get(path_);
        if (!reply || reply->status != 200) failed_ = true;
    }
    std::string problems() override { return failed_ ? "a request was not answered with 200" : ""; }

private:
    std::string path_;
    serve::EventStream events_;
    serve::PanelEngine engine_;
    serve::ModalBridge modal_;
    serve::BenchServer server_;
    std::thread listening_;
    std::unique_ptr<httplib::Client> client_;
    bool failed_ = false;
};

std::vector<Case> serve_cases(const std::filesystem::path&) {
    auto make = [](std::string name, std::string path, bool keep_alive) {
        return Case{std::move(name), "", Kind::other, benchmark::kMicrosecond, [path, keep_alive] {
                        return std::unique_ptr<CaseRun>(std::make_unique<ServeRun>(path, keep_alive));
                    }};
    };
    return {make("serve/kept-alive", "/api/gauges", true), make("serve/new-connection", "/api/gauges", false),
            make("serve/page-script", "/app.js", true)};
}

}  // namespace

int main(int argc, char** argv) { return host::bench::bench_main("serve-bench", GAUGE_MODULE_DIR, serve_cases, argc, argv); }

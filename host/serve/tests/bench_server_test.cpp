// panel-host serve as a process on a free port, driven over HTTP: requests
// it must refuse, a page that goes mid-frame, a click and a hover on the
// radio.
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/file.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/serve/bench_folder.h"
#include "host/serve/bench_server.h"
#include "host/serve/event_stream.h"
#include "host/serve/json.h"
#include "host/serve/modal_bridge.h"
#include "host/serve/panel_engine.h"
#include "host/simulation_variable_table.h"

extern char** environ;

namespace host::serve {
namespace {

class ServeProcess {
public:
    explicit ServeProcess(std::vector<std::string> options = {"--module-path", GAUGE_MODULE_DIR}) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> words = {PANEL_HOST, "serve", "--port", "0"};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, PANEL_HOST, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        const std::string prefix = "serving on http://127.0.0.1:";
        if (line.rfind(prefix, 0) == 0) port_ = std::atoi(line.c_str() + prefix.size());
    }
    ~ServeProcess() { stop(); }
    // SIGTERM; the exit status.
    int stop() {
        if (pid_ <= 0) return -1;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Waits for it to end by itself; the exit status, or -1 when it did not
    // end within `wait` (then it is killed) or ended by a signal.
    int wait_for_end(std::chrono::seconds wait) {
        if (pid_ <= 0) return -1;
        const auto until = std::chrono::steady_clock::now() + wait;
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                pid_ = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void kill_at_once() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // The bench's own temporary folder: where the radio's copy it runs is.
    std::filesystem::path folder() const {
        std::ifstream maps("/proc/" + std::to_string(pid_) + "/maps");
        std::string line;
        while (std::getline(maps, line)) {
            const std::size_t at = line.find("/panel-serve-");
            if (at != std::string::npos && line.ends_with("/radio.so"))
                return std::filesystem::path(line.substr(line.find('/'))).parent_path();
        }
        return {};
    }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// The event stream read from a socket, event by event.
class EventReader {
public:
    explicit EventReader(int port) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval wait{5, 0};
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        if (connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
        const std::string request =
            "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
        send(socket_, request.data(), request.size(), 0);
    }
    ~EventReader() { close(socket_); }

    // Reads until the server ends the stream; true when it ended with the
    // chunked encoding's last chunk, within ten seconds.
    bool ends() {
        while (fill()) {
        }
        return buffer_.ends_with("0\r\n\r\n");
    }

    // Reads at least `count` bytes of the stream.
    bool read_bytes(std::size_t count) {
        while (buffer_.size() < count)
            if (!fill()) return false;
        return true;
    }

    // The next event named `name` whose data passes `wanted`, within ten seconds.
    std::optional<JsonValue> next(const std::string& name, const std::function<bool(const JsonValue&)>& wanted) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            const std::size_t end = buffer_.find("\n\n");
            if (end == std::string::npos) {
                if (!fill()) return std::nullopt;
                continue;
            }
            const std::string block = buffer_.substr(0, end);
            buffer_.erase(0, end + 2);
            const std::size_t event = block.find("event: " + name + "\n");
            const std::size_t data = block.find("data: ");
            if (event == std::string::npos || data == std::string::npos) continue;
            std::string error;
            std::optional<JsonValue> value = parse_json(block.substr(data + 6, block.find('\n', data) - data - 6), error);
            if (value && wanted(*value)) return value;
        }
        return std::nullopt;
    }

private:
    bool fill() {
        char chunk[65536];
        const ssize_t got = recv(socket_, chunk, sizeof chunk, 0);
        if (got <= 0) return false;
        // Chunk-size lines of the chunked encoding are left in: they never hold "\n\n" and are no event.
        buffer_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    int socket_ = -1;
    std::string buffer_;
};

bool radio_frame(const JsonValue& frame) { return frame.find("gauge")->as_string() == "radio"; }

class BenchServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new ServeProcess; }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_GT(server_->port(), 0) << "the server printed no port"; }

    httplib::Client client() const {
        httplib::Client c("127.0.0.1", server_->port());
        c.set_read_timeout(10, 0);
        return c;
    }
    static std::string host() { return "127.0.0.1:" + std::to_string(server_->port()); }

    static ServeProcess* server_;
};

ServeProcess* BenchServerTest::server_ = nullptr;

struct Refusal {
    const char* what;
    const char* method;
    std::string path;
    std::string body;
    httplib::Headers headers;
    const char* says = "";  // a part of the sentence
};

TEST_F(BenchServerTest, RefusesBadRequestsWithASentenceAndChangesNothing) {
    httplib::Client c = client();
    ASSERT_TRUE(c.Get("/api/files?folder=/tmp"));  // the folder answers must lie in
    // A file inside it whose name, read as a Windows path, climbs out of it.
    const std::filesystem::path backslash_folder =
        std::filesystem::temp_directory_path() / ("bench-backslash-" + std::to_string(::getpid()));
    std::filesystem::create_directories(backslash_folder / "outside");
    const std::filesystem::path backslash_file = backslash_folder / "..\\outside\\secret.wav";
    std::ofstream(backslash_file).put('x');
    std::ofstream(backslash_folder / "outside" / "secret.wav").put('x');
    const auto variables_before = c.Get("/api/variables");
    ASSERT_TRUE(variables_before);
    const auto tooltip_before = c.Get("/api/hover?gauge=radio&x=440&y=20");
    ASSERT_TRUE(tooltip_before);

    const std::vector<Refusal> refusals = {
        {"unknown gauge", "POST", "/api/mouse", R"({"gauge":"clock","x":1,"y":1,"action":"down"})", {}},
        {"unknown gauge hovered", "GET", "/api/hover?gauge=clock&x=1&y=1", "", {}},
        {"outside the gauge", "POST", "/api/mouse", R"({"gauge":"radio","x":476,"y":20,"action":"down"})", {}},
        {"far outside", "POST", "/api/mouse", R"({"gauge":"radio","x":600,"y":1.5,"action":"down"})", {}, "(600, 1.5)"},
        {"negative point", "GET", "/api/hover?gauge=radio&x=-1&y=2", "", {}},
        {"infinite coordinate", "POST", "/api/mouse", R"({"gauge":"radio","x":1e999,"y":20,"action":"down"})", {}},
        {"text for a number", "POST", "/api/variables", R"({"heading":"north"})", {}},
        {"infinite variable", "POST", "/api/variables", R"({"heading":90,"wind_speed":-1e999})", {}},
        {"unknown variable field", "POST", "/api/variables", R"({"heading":90,"altitude":1000})", {},
         "unknown variable \"altitude\" (heading, latitude, longitude, wind_direction, wind_speed)"},
        {"not-a-number query", "GET", "/api/hover?gauge=radio&x=nan&y=2", "", {}},
        {"path outside the listed folder", "POST", "/api/modal", R"({"path":"/etc/passwd"})", {}},
        {"path climbing out", "POST", "/api/modal", R"({"path":"/tmp/../etc/passwd"})", {}},
        {"a backslash in a name", "POST", "/api/modal", "{\"path\":" + json_text(backslash_file.string()) + "}", {},
         "backslash"},
        {"body over 64 KiB", "POST", "/api/variables", R"({"heading":)" + std::string(70000, '1') + "}", {}},
        {"malformed JSON", "POST", "/api/variables", R"({"heading":90,)", {}},
        {"not an object", "POST", "/api/scenario", "[1,2]", {}},
        {"rebound Host", "GET", "/api/gauges", "", {{"Host", "attacker.example:" + std::to_string(server_->port())}}},
        {"foreign Origin", "POST", "/api/variables", R"({"heading":10})", {{"Origin", "http://attacker.example"}}},
        {"unknown scenario", "POST", "/api/scenario", R"({"action":"play","name":"tower"})", {}},
        {"unknown device action", "POST", "/api/device", R"({"action":"burn"})", {}},
        {"unknown sound", "GET", "/api/sound/click-999", "", {}},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        httplib::Headers headers = refusal.headers;
        if (headers.find("Host") == headers.end()) headers.emplace("Host", host());
        const auto result = std::string(refusal.method) == "GET"
                                ? c.Get(refusal.path, headers)
                                : c.Post(refusal.path, headers, refusal.body, "application/json");
        ASSERT_TRUE(result);
        EXPECT_GE(result->status, 400);
        EXPECT_LT(result->status, 500);
        std::string error;
        const std::optional<JsonValue> body = parse_json(result->body, error);
        ASSERT_TRUE(body) << result->body;
        const JsonValue* sentence = body->find("error");
        ASSERT_TRUE(sentence && sentence->is_string());
        EXPECT_GT(sentence->as_string().size(), 10u) << sentence->as_string();
        EXPECT_NE(sentence->as_string().find(refusal.says), std::string::npos) << sentence->as_string();
    }
    EXPECT_EQ(c.Get("/api/variables")->body, variables_before->body);
    EXPECT_EQ(c.Get("/api/hover?gauge=radio&x=440&y=20")->body, tooltip_before->body);
    std::filesystem::remove_all(backslash_folder);
}

// The file a gauge is given is the file checked: inside the folder listed
// last, and with no backslash in a name, which the gauge's Windows path
// would take as a folder separator.
TEST(FileChooserTest, AFileIsTakenOnlyInsideTheFolderListedAndWithoutABackslash) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("file-chooser-test-" + std::to_string(::getpid()));
    fs::create_directories(root / "listed" / "inner");
    fs::create_directories(root / "outside");
    const struct {
        const char* name;  // below root
        bool taken;
    } cases[] = {
        {"listed/plain.wav", true},
        {"listed/inner/deeper.wav", true},
        {"listed/..\\outside\\secret.wav", false},
        {"listed/a\\b.wav", false},
        {"listed/trailing\\", false},
        {"outside/secret.wav", false},
    };
    for (const auto& c : cases) std::ofstream(root / c.name).put('x');
    FileChooser chooser;
    std::string error;
    ASSERT_TRUE(chooser.list((root / "listed").string(), error)) << error;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        error.clear();
        const std::optional<std::string> taken = chooser.check((root / c.name).string(), error);
        EXPECT_EQ(taken.has_value(), c.taken) << error;
        if (taken) EXPECT_EQ(*taken, fs::canonical(root / c.name).string());
        else EXPECT_FALSE(error.empty());
    }
    fs::remove_all(root);
}

// GET /api/variables gives each field of the variable table with what the
// page shows and the value last set through it; a POST of fields sets the
// variables the table maps them to, in the variables' units.
TEST_F(BenchServerTest, TheVariableFieldsAreTheTablesAndKeepWhatWasSet) {
    httplib::Client c = client();
    EventReader events(server_->port());
    auto wind_frame = [](const JsonValue& frame) { return frame.find("gauge")->as_string() == "wind"; };
    ASSERT_TRUE(events.next("frame", wind_frame));
    // The heading is left alone: the wind arrow follows it an update later,
    // which would leave the wind gauge moving for the next test.
    const auto set =
        c.Post("/api/variables", R"({"wind_speed":12,"latitude":45,"longitude":-90})", "application/json");
    ASSERT_TRUE(set);
    ASSERT_EQ(set->status, 200) << set->body;
    // The speed text changed: the wind gauge took token 343.
    EXPECT_TRUE(events.next("frame", wind_frame)) << "no new frame of the wind gauge after the wind speed was set";

    const auto got = c.Get("/api/variables");
    ASSERT_TRUE(got);
    ASSERT_EQ(got->status, 200);
    std::string error;
    const std::optional<JsonValue> body = parse_json(got->body, error);
    ASSERT_TRUE(body) << error;
    const JsonValue* fields = body->find("fields");
    ASSERT_TRUE(fields);
    const SimulationVariableTable& table = simulation_variable_table();
    const std::map<std::string, double> set_values = {{"wind_speed", 12}, {"latitude", 45}, {"longitude", -90}};
    std::vector<std::string> names;
    for (const BenchField& field : table.fields()) {
        SCOPED_TRACE(field.name);
        names.push_back(field.name);
        const std::string json = got->body;
        const std::size_t at = json.find("{\"name\":\"" + field.name + "\"");
        ASSERT_NE(at, std::string::npos) << json;
        // The field's own members, as the page reads them.
        const std::size_t end = json.find("\"variables\":", at);
        const std::optional<JsonValue> shown = parse_json(json.substr(at, end - at - 1) + "}", error);
        ASSERT_TRUE(shown) << error;
        EXPECT_EQ(shown->find("label")->as_string(), field.label);
        EXPECT_EQ(shown->find("unit")->as_string(), field.unit);
        EXPECT_EQ(shown->find("step")->as_number(), field.step);
        EXPECT_EQ(shown->find("minimum")->is_null(), !field.has_minimum);
        const double value = set_values.count(field.name) ? set_values.at(field.name) : 0.0;
        EXPECT_EQ(shown->find("value")->as_number(), value);
        for (const SimulationVariable* variable : table.variables_of(field.name)) {
            const std::string entry = "{\"token\":" + std::to_string(variable->token) + ",\"name\":" +
                                      json_text(variable->name) + ",\"unit\":" + json_text(variable->unit);
            const std::size_t found = json.find(entry, end);
            ASSERT_NE(found, std::string::npos) << entry;
            const std::size_t value_at = json.find("\"value\":", found) + 8;
            EXPECT_DOUBLE_EQ(std::strtod(json.c_str() + value_at, nullptr), variable->from_field(value))
                << variable->name;
        }
    }
    EXPECT_EQ(names.size(), 5u);
}

TEST_F(BenchServerTest, APageThatGoesMidFrameLeavesTheOthersServed) {
    {
        EventReader leaving(server_->port());
        ASSERT_TRUE(leaving.read_bytes(300));  // inside the first frame's PNG
    }
    EventReader staying(server_->port());
    EXPECT_TRUE(staying.next("frame", radio_frame));
    const auto gauges = client().Get("/api/gauges");
    ASSERT_TRUE(gauges);
    EXPECT_EQ(gauges->status, 200);
    EXPECT_NE(gauges->body.find("\"radio\""), std::string::npos);
}

TEST_F(BenchServerTest, AClickOnThePowerButtonGivesANewFrame) {
    EventReader events(server_->port());
    const std::optional<JsonValue> before = events.next("frame", radio_frame);
    ASSERT_TRUE(before);
    httplib::Client c = client();
    const auto down = c.Post("/api/mouse", R"({"gauge":"radio","x":440,"y":20,"button":"left","action":"down"})",
                             "application/json");
    ASSERT_TRUE(down);
    ASSERT_EQ(down->status, 200) << down->body;
    ASSERT_TRUE(c.Post("/api/mouse", R"({"gauge":"radio","x":440,"y":20,"button":"left","action":"up"})",
                       "application/json"));
    std::string error;
    const double input = parse_json(down->body, error)->find("input")->as_number();
    const std::optional<JsonValue> after = events.next("frame", [&](const JsonValue& frame) {
        return radio_frame(frame) && frame.find("input")->as_number() >= input;
    });
    ASSERT_TRUE(after);
    EXPECT_GT(after->find("seq")->as_number(), before->find("seq")->as_number());
    EXPECT_NE(after->find("png")->as_string(), before->find("png")->as_string());
    // Back off again, for the other tests.
    c.Post("/api/mouse", R"({"gauge":"radio","x":440,"y":20,"action":"down"})", "application/json");
    c.Post("/api/mouse", R"({"gauge":"radio","x":440,"y":20,"action":"up"})", "application/json");
}

TEST_F(BenchServerTest, AHoverGivesTheTooltipAndCursor) {
    const auto reply = client().Get("/api/hover?gauge=radio&x=440&y=20");
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200);
    std::string error;
    const std::optional<JsonValue> body = parse_json(reply->body, error);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->find("tooltip")->as_string(), "Power On/Off (off)");
    EXPECT_EQ(body->find("cursor")->as_string(), "hand");
    const auto nothing = client().Get("/api/hover?gauge=wind&x=5&y=5");
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(parse_json(nothing->body, error)->find("tooltip")->is_null());
}

// The wind gauge shows nothing of a press: it is confirmed by an input event
// instead of a frame, so that a page sees its press drawn.
TEST_F(BenchServerTest, APressAndReleaseThatChangeNothingAreConfirmedByInputEvents) {
    EventReader events(server_->port());
    // Its second frame, after its first update, is the picture it keeps at rest.
    ASSERT_TRUE(events.next("frame", [](const JsonValue& frame) {
        return frame.find("gauge")->as_string() == "wind" && frame.find("seq")->as_number() >= 2;
    }));
    httplib::Client c = client();
    std::string error;
    for (const char* action : {"down", "up"}) {
        SCOPED_TRACE(action);
        const auto reply = c.Post("/api/mouse", std::string(R"({"gauge":"wind","x":5,"y":5,"action":")") + action + "\"}",
                                  "application/json");
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200) << reply->body;
        const double input = parse_json(reply->body, error)->find("input")->as_number();
        EXPECT_TRUE(events.next("input", [&](const JsonValue& confirmed) {
            return confirmed.find("gauge")->as_string() == "wind" && confirmed.find("input")->as_number() >= input;
        })) << "no input event confirms input " << input;
    }
}

bool text_has(const JsonValue& event, const char* member, const std::string& part) {
    const JsonValue* value = event.find(member);
    return value && value->is_string() && value->as_string().find(part) != std::string::npos;
}

// The mixer chosen reaches the radio by a re-install, as when the panel is
// reloaded: with no mixer the radio says so in a message box, which holds
// the panel until the page answers; a release meanwhile is taken, a press is
// refused. Going back to a mixer, the kill finds none to close and says so.
TEST_F(BenchServerTest, ChoosingAMixerReinstallsTheRadioWhoseMessageBoxThePageAnswers) {
    EventReader events(server_->port());
    httplib::Client c = client();
    auto post = [&](const char* path, const std::string& body) {
        auto result = c.Post(path, body, "application/json");
        return result ? result->status : -1;
    };
    const struct {
        const char* mixer;
        const char* text;
    } cases[] = {{"none", "Unable to open Mixer Controls."}, {"volume", "Unable to close Mixer Controls."}};
    for (const auto& [mixer, text] : cases) {
        SCOPED_TRACE(mixer);
        ASSERT_EQ(post("/api/device", std::string(R"({"action":"mixer","name":")") + mixer + "\"}"), 200);
        const std::optional<JsonValue> box = events.next("modal", [](const JsonValue&) { return true; });
        ASSERT_TRUE(box);
        EXPECT_EQ(box->find("kind")->as_string(), "message");
        EXPECT_EQ(box->find("caption")->as_string(), "Volume Control Error");
        EXPECT_EQ(box->find("text")->as_string(), text);
        EXPECT_EQ(post("/api/mouse", R"({"gauge":"radio","x":300,"y":60,"action":"up"})"), 200);
        EXPECT_EQ(post("/api/mouse", R"({"gauge":"radio","x":300,"y":60,"action":"down"})"), 409);
        ASSERT_EQ(post("/api/modal", R"({"answer":"ok"})"), 200);
        EXPECT_TRUE(events.next("modal-closed", [](const JsonValue&) { return true; }));
        EXPECT_TRUE(events.next("log", [](const JsonValue& line) { return text_has(line, "text", "the radio was re-installed"); }));
    }
}

// A socket connected to the bench, its reads given up after `wait_seconds`.
int connect_to(int port, int wait_seconds = 5) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval wait{wait_seconds, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(socket);
        return -1;
    }
    return socket;
}

// Reads until the server ends the connection: true when it did (an end or
// a reset) before the socket's read wait ran out; what came is in `got`.
bool ended_by_server(int socket, std::string* got = nullptr) {
    char chunk[4096];
    for (;;) {
        const ssize_t count = recv(socket, chunk, sizeof chunk, 0);
        if (count > 0) {
            if (got) got->append(chunk, static_cast<std::size_t>(count));
            continue;
        }
        return count == 0 || errno == ECONNRESET;
    }
}

enum class Hostile { slow_head, slow_body, chunked_body, silent, refused_stream };

// Clients of one kind, each sending a byte now and then (every 300 ms, well
// inside any per-read limit) for as long as they live.
class HostileClients {
public:
    HostileClients(int port, Hostile kind, int count) {
        const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
        for (int n = 0; n < count; ++n) {
            // A read waits 3 s: under the 5 s a kept-alive connection lasts.
            const int socket = connect_to(port, 3);
            if (socket < 0) continue;
            std::string start;
            if (kind == Hostile::slow_head) start = "GET /api/gauges HTTP/1.1\r\n" + host + "X-Slow: ";
            if (kind == Hostile::slow_body)
                start = "POST /api/variables HTTP/1.1\r\n" + host + "Content-Length: 1000\r\n\r\n{\"heading\":";
            if (kind == Hostile::chunked_body)
                start = "POST /api/variables HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n";
            if (kind == Hostile::refused_stream) start = "GET /api/events HTTP/1.1\r\n" + host + "\r\n";
            send(socket, start.data(), start.size(), MSG_NOSIGNAL);
            sockets_.push_back(socket);
        }
        if (kind != Hostile::silent && kind != Hostile::refused_stream)
            trickle_ = std::thread([this, byte = kind == Hostile::chunked_body ? '1' : 'a'] {
                while (!done_) {
                    for (int socket : sockets_) send(socket, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                    for (int k = 0; k < 30 && !done_; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            });
    }
    ~HostileClients() {
        done_ = true;
        if (trickle_.joinable()) trickle_.join();
        for (int socket : sockets_) close(socket);
    }
    const std::vector<int>& sockets() const { return sockets_; }

private:
    std::vector<int> sockets_;
    std::atomic<bool> done_{false};
    std::thread trickle_;
};

// Clients that send their requests slowly, or not at all, or that the event
// stream refuses, never take the workers a page needs: beside them a page
// gets its frames, its answers and its hovers, each well within the 3 s its
// client waits (those clients used to hold every worker: a page's request
// waited over 30 s). A client still sending its request after the deadline
// for a whole request has its connection closed; a refused client is sent
// its answer and the end of its connection at once.
TEST_F(BenchServerTest, HostileClientsNeverTakeTheWorkersAPageNeeds) {
    const struct {
        const char* what;
        Hostile kind;
        int count;
        int pages;  // other pages holding the event stream meanwhile
        bool cut_after_deadline;
    } cases[] = {
        {"48 clients sending a head a byte at a time", Hostile::slow_head, 48, 0, true},
        {"160 of them", Hostile::slow_head, 160, 0, true},
        {"16 of them beside 31 pages", Hostile::slow_head, 16, 31, true},
        {"48 clients sending a body a byte at a time", Hostile::slow_body, 48, 0, true},
        {"48 clients sending a body in chunks", Hostile::chunked_body, 48, 0, true},
        {"200 clients that send nothing", Hostile::silent, 200, 0, false},
        {"64 event streams refused beside 31 pages", Hostile::refused_stream, 64, 31, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<EventReader>> pages;
        for (int n = 0; n < c.pages; ++n) pages.push_back(std::make_unique<EventReader>(server_->port()));
        for (auto& page : pages) ASSERT_TRUE(page->next("frame", radio_frame)) << "a page got no frame";
        if (c.kind == Hostile::refused_stream) {
            // The last place on the stream is the page's own: taken first.
            pages.push_back(std::make_unique<EventReader>(server_->port()));
            ASSERT_TRUE(pages.back()->next("frame", radio_frame));
        }
        HostileClients hostile(server_->port(), c.kind, c.count);
        ASSERT_EQ(hostile.sockets().size(), static_cast<std::size_t>(c.count));

        httplib::Client page("127.0.0.1", server_->port());
        page.set_read_timeout(3, 0);
        page.set_connection_timeout(3, 0);
        if (c.kind != Hostile::refused_stream) {
            EventReader stream(server_->port());
            EXPECT_TRUE(stream.next("frame", radio_frame)) << "the page's event stream gave no frame";
        }
        for (int round = 0; round < 3; ++round) {
            const auto gauges = page.Get("/api/gauges");
            ASSERT_TRUE(gauges) << "GET /api/gauges was not answered";
            EXPECT_EQ(gauges->status, 200);
            const auto hover = page.Get("/api/hover?gauge=radio&x=440&y=20");
            ASSERT_TRUE(hover) << "the hover was not answered";
            EXPECT_EQ(hover->status, 200);
            const auto release =
                page.Post("/api/mouse", R"({"gauge":"wind","x":5,"y":5,"action":"up"})", "application/json");
            ASSERT_TRUE(release) << "the mouse release was not answered";
            EXPECT_EQ(release->status, 200);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        if (c.kind == Hostile::refused_stream) {
            for (int socket : hostile.sockets()) {
                std::string answer;
                EXPECT_TRUE(ended_by_server(socket, &answer)) << "a refused event stream was left open";
                EXPECT_EQ(answer.rfind("HTTP/1.1 429", 0), 0u) << answer.substr(0, 40);
            }
        }
        if (c.cut_after_deadline) {
            // Each is closed once its request has not come whole in time,
            // though it goes on sending a byte well within any per-read
            // limit: a limit per read alone would never end it.
            for (int socket : hostile.sockets()) EXPECT_TRUE(ended_by_server(socket)) << "a slow client was left open";
        }
    }
    // Nothing the clients sent changed the panel.
    const auto variables = client().Get("/api/variables");
    ASSERT_TRUE(variables);
    EXPECT_EQ(variables->status, 200);
}

// One answer read off a kept-alive connection: its status and body (the
// bench's answers other than the event stream give a Content-Length).
struct RawAnswer {
    int status = 0;
    std::string body;
};

// Reads the next whole answer from `socket`, keeping what follows it in
// `buffer`; nothing when the connection ended or its read wait ran out.
std::optional<RawAnswer> read_answer(int socket, std::string& buffer) {
    for (;;) {
        const std::size_t head_end = buffer.find("\r\n\r\n");
        if (head_end != std::string::npos) {
            const std::string head = buffer.substr(0, head_end + 2);
            const std::size_t length_at = head.find("Content-Length: ");
            if (head.rfind("HTTP/1.1 ", 0) != 0 || length_at == std::string::npos) return std::nullopt;
            const std::size_t length = std::strtoul(head.c_str() + length_at + 16, nullptr, 10);
            if (buffer.size() >= head_end + 4 + length) {
                RawAnswer answer{std::atoi(head.c_str() + 9), buffer.substr(head_end + 4, length)};
                buffer.erase(0, head_end + 4 + length);
                return answer;
            }
        }
        char chunk[4096];
        const ssize_t got = recv(socket, chunk, sizeof chunk, 0);
        if (got <= 0) return std::nullopt;
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

bool send_text(int socket, const std::string& text) {
    return send(socket, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

std::string post_latitude(int port, int latitude) {
    const std::string body = "{\"latitude\":" + std::to_string(latitude) + "}";
    return "POST /api/variables HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string get_variables(int port) {
    return "GET /api/variables HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
}

// The latitude field's value in an answer of GET /api/variables.
double latitude_of(const std::string& json) {
    const std::size_t field = json.find("{\"name\":\"latitude\"");
    if (field == std::string::npos) return -1000;
    const std::size_t value = json.find("\"value\":", field);
    return value == std::string::npos ? -1000 : std::strtod(json.c_str() + value + 8, nullptr);
}

// A kept-alive connection is answered request by request, in the order its
// requests came, however they come: all sent at once behind each other, one
// at a time with its answer awaited (the next then comes at once, within
// the worker's short wait for it, or after that wait, from the reception),
// or split, its body after its head (the worker's wait for it runs out with
// half a request in hand, which the reception then takes whole).
TEST(KeptAliveConnectionTest, EachRequestIsAnsweredInOrderHoweverItComes) {
    ServeProcess bench;
    ASSERT_GT(bench.port(), 0);
    const int port = bench.port();
    const struct {
        const char* what;
        bool all_at_once;
        std::chrono::milliseconds gap;  // before each next request, its answer read
        std::chrono::milliseconds split;  // between a POST's head and its body
    } cases[] = {
        {"20 requests sent at once", true, std::chrono::milliseconds(0), std::chrono::milliseconds(0)},
        {"each sent as the last is answered", false, std::chrono::milliseconds(0), std::chrono::milliseconds(0)},
        {"each 20 ms after the last answer", false, std::chrono::milliseconds(20), std::chrono::milliseconds(0)},
        {"each after the connection waited 700 ms", false, std::chrono::milliseconds(700), std::chrono::milliseconds(0)},
        {"each POST's body 20 ms after its head", false, std::chrono::milliseconds(0), std::chrono::milliseconds(20)},
    };
    int latitude = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int socket = connect_to(port);
        ASSERT_GE(socket, 0);
        std::string buffer;
        const int rounds = c.all_at_once ? 10 : 3;
        if (c.all_at_once) {
            std::string all;
            for (int n = 0; n < rounds; ++n) all += post_latitude(port, latitude + n + 1) + get_variables(port);
            ASSERT_TRUE(send_text(socket, all));
        }
        for (int n = 0; n < rounds; ++n) {
            ++latitude;
            if (!c.all_at_once) {
                std::this_thread::sleep_for(c.gap);
                const std::string post = post_latitude(port, latitude);
                const std::size_t body = post.find("\r\n\r\n") + 4;
                ASSERT_TRUE(send_text(socket, post.substr(0, body)));
                std::this_thread::sleep_for(c.split);
                ASSERT_TRUE(send_text(socket, post.substr(body)));
            }
            const std::optional<RawAnswer> set = read_answer(socket, buffer);
            ASSERT_TRUE(set) << "request " << n << ": the POST was not answered";
            EXPECT_EQ(set->status, 200) << set->body;
            EXPECT_EQ(set->body, "{\"ok\":true}");
            if (!c.all_at_once) {
                std::this_thread::sleep_for(c.gap);
                ASSERT_TRUE(send_text(socket, get_variables(port)));
            }
            const std::optional<RawAnswer> got = read_answer(socket, buffer);
            ASSERT_TRUE(got) << "request " << n << ": the GET was not answered";
            EXPECT_EQ(got->status, 200);
            EXPECT_NEAR(latitude_of(got->body), latitude, 1e-6) << "the answer of another request came";
        }
        EXPECT_EQ(buffer, "") << "more came than was asked for";
        close(socket);
    }
}

TEST_F(BenchServerTest, EndsWithStatusZeroOnSigterm) {
    ServeProcess other;
    ASSERT_GT(other.port(), 0);
    EXPECT_EQ(other.stop(), 0);
}

// A module call that hangs ends the bench (the panel thread cannot be taken
// back): before that, every page is told why, after what it had queued, and
// its stream ends whole; the bench's temporary folder, with the radio's
// copy, is gone. The wind gauge is here a gauge that hangs once the wind
// speed is set.
TEST(BenchHangTest, AHangTellsEachPageWhyAndLeavesNoTemporaryFolder) {
    namespace fs = std::filesystem;
    const fs::path modules = fs::temp_directory_path() / ("bench-hang-test-" + std::to_string(::getpid()));
    fs::create_directories(modules);
    fs::copy_file(HANG_MODULE, modules / "ZOLV_WIND_GAUGE.so", fs::copy_options::overwrite_existing);
    ServeProcess bench({"--call-limit", "1", "--module-path", modules.string(), "--module-path", GAUGE_MODULE_DIR});
    ASSERT_GT(bench.port(), 0);
    const fs::path folder = bench.folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(fs::exists(folder / "radio.so")) << "the radio runs from a copy in the bench's folder";
    std::vector<std::unique_ptr<EventReader>> pages;
    for (int n = 0; n < 3; ++n) {
        pages.push_back(std::make_unique<EventReader>(bench.port()));
        ASSERT_TRUE(pages.back()->next("frame", radio_frame));
    }
    httplib::Client c("127.0.0.1", bench.port());
    c.set_read_timeout(5, 0);
    c.Post("/api/variables", R"({"wind_speed":5})", "application/json");  // its answer may never come
    for (auto& page : pages) {
        const std::optional<JsonValue> told = page->next("log", [](const JsonValue& line) {
            return text_has(line, "text", "the bench has stopped: ");
        });
        ASSERT_TRUE(told) << "a page was not told of the hang";
        EXPECT_TRUE(text_has(*told, "text", "module hang: element 2 (needle) needle callback"))
            << told->find("text")->as_string();
        EXPECT_TRUE(text_has(*told, "text", "did not return within 1 s")) << told->find("text")->as_string();
        EXPECT_TRUE(page->ends()) << "the stream did not end whole";
    }
    EXPECT_EQ(bench.wait_for_end(std::chrono::seconds(10)), 2);
    EXPECT_FALSE(fs::exists(folder)) << folder;
    fs::remove_all(modules);
}

// A bench that starts removes the temporary folders benches no longer
// running left (one killed, say), and only those.
TEST(BenchFolderTest, TheFoldersOfBenchesNoLongerRunningAreRemoved) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("bench-folder-test-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    std::vector<int> held;
    const struct {
        const char* name;
        const char* owner;  // "free", "held" or "none"
        bool old;           // last written over a minute ago
        bool removed;
    } cases[] = {
        {"panel-serve-killed", "free", false, true},
        {"panel-serve-running", "held", false, false},
        {"panel-serve-starting", "none", false, false},
        {"panel-serve-older", "none", true, false},
        {"panel-host-drive-other", "free", true, false},
    };
    for (const auto& c : cases) {
        fs::create_directories(root / c.name / "radio.res");
        std::ofstream(root / c.name / "radio.so").put('x');
        if (std::string(c.owner) != "none") {
            const int file = ::open((root / c.name / ".owner").c_str(), O_RDWR | O_CREAT, 0600);
            ASSERT_GE(file, 0);
            if (std::string(c.owner) == "held") {
                ASSERT_EQ(::flock(file, LOCK_EX), 0);
                held.push_back(file);
            } else {
                ::close(file);
            }
        }
        if (c.old) fs::last_write_time(root / c.name, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    }
    EXPECT_EQ(BenchFolder::remove_left(root), 1u);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(root / c.name), !c.removed) << c.name;
    for (int file : held) ::close(file);
    fs::remove_all(root);
}

// The folder of a bench that was killed goes when the next bench starts.
TEST(BenchFolderTest, ABenchKilledLeavesAFolderTheNextRemoves) {
    ServeProcess killed;
    ASSERT_GT(killed.port(), 0);
    const std::filesystem::path folder = killed.folder();
    ASSERT_FALSE(folder.empty());
    killed.kill_at_once();
    ASSERT_TRUE(std::filesystem::exists(folder));
    ServeProcess next;
    ASSERT_GT(next.port(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(next.stop(), 0);
}

// Bad options end the command with status 2 and a sentence, before it serves.
TEST(ServeCommandLineTest, RefusesBadOptions) {
    const char* cases[] = {"--call-limit x", "--call-limit -1", "--call-limit 90000", "--rate 0", "--port 70000",
                           "--no-such-option"};
    for (const char* options : cases) {
        const std::string command = std::string(PANEL_HOST) + " serve " + options + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << options;
        EXPECT_EQ(WEXITSTATUS(status), 2) << options;
    }
}

// A stop that comes before the server's loop has begun (a SIGTERM just after
// "serving on" is printed) still ends listen(): it used to be lost, and the
// server served on.
TEST(BenchServerStopTest, AStopBeforeTheLoopBeginsEndsListen) {
    EventStream events;
    PanelEngine engine({}, 18, {}, events);
    ModalBridge modal({[](const std::string&, const std::string&) {}, [](const std::string&) {}, [] {
                           return std::size_t{0};
                       }});
    BenchServer server(engine, events, modal);
    ASSERT_GT(server.bind(0), 0);
    server.stop();
    server.listen();  // returns at once; a hang here is the fault
}

// Numbers in sentences are written as a person writes them, never in
// exponent form, with as many digits as read back the same.
TEST(NumberTextTest, WritesNumbersAsAPersonDoes) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{600, "600"},       {12.5, "12.5"},        {-3, "-3"},   {0, "0"},
                 {0.001, "0.001"},   {1.0 / 3, "0.3333333333333333"},     {1e21, "1000000000000000000000"},
                 {123456.75, "123456.75"}, {-0.000125, "-0.000125"}, {2.5e-7, "0.00000025"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(number_text(value), text) << value;
}

// A page that does not read keeps one frame a gauge, the newest, and every
// other event, up to its queue's size.
// At shutdown every page's stream ends and no page can subscribe again: the
// server then answers 503, not "too many pages".
TEST(EventStreamTest, AfterCloseAllNoPageSubscribes) {
    EventStream events;
    std::shared_ptr<Subscription> page = events.subscribe();
    ASSERT_TRUE(page);
    EXPECT_FALSE(events.closed());
    events.close_all();
    EXPECT_TRUE(events.closed());
    EXPECT_TRUE(page->closed());
    EXPECT_EQ(events.subscribe(), nullptr);
}

TEST(EventStreamTest, ASlowPageKeepsTheNewestFrameOfEachGaugeAndDropsBeyondItsQueue) {
    EventStream events(4);
    std::shared_ptr<Subscription> page = events.subscribe();
    ASSERT_TRUE(page);
    for (int n = 1; n <= 50; ++n) events.publish({"frame", "radio " + std::to_string(n), "radio"});
    events.publish({"frame", "wind 1", "wind"});
    events.publish({"log", "one", ""});
    events.publish({"log", "two", ""});
    events.publish({"log", "three", ""});
    std::vector<std::string> got;
    while (std::optional<StreamEvent> event = page->next(std::chrono::milliseconds(0))) got.push_back(event->data);
    EXPECT_EQ(got, (std::vector<std::string>{"wind 1", "one", "two", "three"}));
    EXPECT_EQ(page->dropped(), 50u);
    // A page that comes later starts with the last frame of each gauge.
    std::shared_ptr<Subscription> later = events.subscribe();
    std::vector<std::string> first;
    while (std::optional<StreamEvent> event = later->next(std::chrono::milliseconds(0))) first.push_back(event->data);
    EXPECT_EQ(first, (std::vector<std::string>{"radio 50", "wind 1"}));
}

}  // namespace
}  // namespace host::serve

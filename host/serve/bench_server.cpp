#include "host/serve/bench_server.h"

#include <httplib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <thread>

#include "host/host_error.h"
#include "host/number_text.h"
#include "host/script/script_words.h"
#include "host/serve/embedded_files.h"
#include "host/serve/gauge_inspector.h"
#include "host/serve/guarded_http_server.h"
#include "host/serve/json.h"
#include "host/simulation_variable_table.h"
#include "platform/sim/machine/machine.h"

namespace host::serve {
namespace {

constexpr unsigned cd_track_seconds = 200;

const char* content_type_of(std::string_view name) {
    if (name.ends_with(".html")) return "text/html; charset=utf-8";
    if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
    if (name.ends_with(".css")) return "text/css; charset=utf-8";
    return "application/octet-stream";
}

void reply(httplib::Response& response, const std::string& json) {
    response.status = 200;
    response.set_content(json, "application/json");
}

// A finite number from a query parameter, written in full.
std::optional<double> query_number(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

BenchServer::BenchServer(PanelEngine& engine, EventStream& events, ModalBridge& modal)
    : engine_(engine), events_(events), modal_(modal) {
    // An event stream holds a worker while its page is open: room for the
    // pages the event stream admits and for the requests beside them. A
    // connection waiting for its request holds none.
    ConnectionLimits limits;
    limits.workers = 48;
    limits.most_body_bytes = most_body_bytes;
    server_ = std::make_unique<GuardedHttpServer>(limits);
    server_->set_payload_max_length(most_body_bytes);
    server_->set_keep_alive_max_count(1000);
    routes();
}

BenchServer::~BenchServer() { stop(); }

int BenchServer::bind(int port) {
    const int bound = port == 0 ? server_->bind_to_any_port("127.0.0.1")
                                : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    port_ = bound;
    return bound;
}

void BenchServer::listen() {
    // Marked before stopping_ is looked at, as stop() marks stopping_ before
    // it looks at this: one of the two sees the other.
    listening_ = true;
    if (!stopping_) server_->listen_after_bind();
    // The pages were told the stream ends (stop()): their workers come back.
    server_->close_connections();
    listening_ = false;
}

void BenchServer::stop() {
    stopping_ = true;
    events_.close_all();
    if (!server_) return;
    // The server's own stop does nothing until its loop has begun: a stop
    // that came just after listen() was entered waits for the loop.
    while (listening_ && !server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_->stop();
}

void BenchServer::refuse(const httplib::Request& request, httplib::Response& response, int status,
                         const std::string& sentence) {
    response.status = status;
    response.set_content("{\"error\":" + json_text(sentence) + "}", "application/json");
    // A refused client gets its answer and the end of the connection at
    // once: nothing waits for what it might send next.
    response.set_header("Connection", "close");
    engine_.log("", "refused " + request.method + " " + request.path + ": " + sentence);
}

bool BenchServer::busy_with_modal(const httplib::Request& request, httplib::Response& response) {
    if (!modal_.open_kind()) return false;
    refuse(request, response, 409, "the radio's modal window is open: answer it first");
    return true;
}

bool BenchServer::run_on_panel(const httplib::Request& request, httplib::Response& response,
                               const std::function<void()>& task) {
    if (engine_.run(task)) return true;
    refuse(request, response, 409, "the panel is busy (a modal window holds it); nothing was changed");
    return false;
}

void BenchServer::routes() {
    httplib::Server& server = *server_;

    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        const std::string port = std::to_string(port_.load());
        const std::string host = request.get_header_value("Host");
        if (host != "127.0.0.1:" + port && host != "localhost:" + port) {
            refuse(request, response, 421,
                   "the Host header \"" + host + "\" is not 127.0.0.1:" + port + " or localhost:" + port);
            return httplib::Server::HandlerResponse::Handled;
        }
        if (request.method == "POST" && request.has_header("Origin")) {
            const std::string origin = request.get_header_value("Origin");
            if (origin != "http://127.0.0.1:" + port && origin != "http://localhost:" + port) {
                refuse(request, response, 403, "a request from the page of \"" + origin + "\" is not taken");
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        // A body is read only when it comes whole with its length, within
        // the limit: refused from the head otherwise.
        if (request.has_header("Transfer-Encoding")) {
            refuse(request, response, 411, "a body must come whole, with its Content-Length, not in chunks");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (request.get_header_value<std::uint64_t>("Content-Length") > most_body_bytes) {
            refuse(request, response, 413, "the body is larger than 64 KiB");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // What the library refuses by itself (a body too large, no such route)
    // gets a sentence too.
    server.set_error_handler(httplib::Server::HandlerWithResponse([this](const httplib::Request& request,
                                                                         httplib::Response& response) {
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        std::string sentence = "the request was refused (HTTP " + std::to_string(response.status) + ")";
        if (response.status == 413) sentence = "the body is larger than 64 KiB";
        else if (response.status == 404) sentence = "there is no " + request.path + " here";
        else if (response.status == 400) sentence = "the request is malformed";
        refuse(request, response, response.status, sentence);
        return httplib::Server::HandlerResponse::Handled;
    }));

    for (const char* name : {"index.html", "app.js", "style.css"}) {
        const std::string path = std::string("/") + (std::string_view(name) == "index.html" ? "" : name);
        server.Get(path, [name](const httplib::Request&, httplib::Response& response) {
            const EmbeddedFile* file = embedded_file(name);
            response.set_header("Cache-Control", "no-store");
            response.set_content(std::string(file->bytes), content_type_of(file->name));
        });
    }

    server.Get("/api/gauges", [this](const httplib::Request&, httplib::Response& response) {
        std::string json = "{\"gauges\":[";
        for (const GaugeInfo& gauge : engine_.gauges()) {
            if (json.back() == '}') json += ",";
            json += "{\"id\":" + json_text(gauge.id) + ",\"name\":" + json_text(gauge.name) +
                    ",\"width\":" + std::to_string(gauge.width) + ",\"height\":" + std::to_string(gauge.height) + "}";
        }
        reply(response, json + "]}");
    });

    server.Get("/api/events", [this](const httplib::Request& request, httplib::Response& response) {
        std::shared_ptr<Subscription> subscription = events_.subscribe();
        if (!subscription) {
            if (events_.closed()) return refuse(request, response, 503, "the bench is shutting down");
            return refuse(request, response, 429, "too many pages are connected to the event stream");
        }
        response.set_header("Cache-Control", "no-store");
        response.set_chunked_content_provider(
            "text/event-stream",
            [subscription](std::size_t, httplib::DataSink& sink) {
                const std::vector<std::shared_ptr<const std::string>> texts =
                    subscription->next_texts(std::chrono::milliseconds(1000));
                if (texts.empty() && subscription->closed()) {
                    // The end of the stream, after every event the page was to have.
                    sink.done();
                    return true;
                }
                // A comment when nothing happened: a page that has gone is found within a second.
                if (texts.empty()) {
                    static constexpr char idle[] = ": idle\n\n";
                    return sink.write(idle, sizeof idle - 1);
                }
                // One event goes as it was published; several that waited go in one piece.
                if (texts.size() == 1) return sink.write(texts.front()->data(), texts.front()->size());
                std::size_t size = 0;
                for (const auto& text : texts) size += text->size();
                std::string joined;
                joined.reserve(size);
                for (const auto& text : texts) joined += *text;
                return sink.write(joined.data(), joined.size());
            },
            [this, subscription](bool) { events_.unsubscribe(subscription); });
    });

    // The body of a POST as a JSON object, or a refusal.
    auto body_of = [this](const httplib::Request& request, httplib::Response& response) -> std::optional<JsonValue> {
        std::string error;
        std::optional<JsonValue> body = parse_json(request.body, error);
        if (!body) {
            refuse(request, response, 400, error);
            return std::nullopt;
        }
        if (!body->is_object()) {
            refuse(request, response, 400, "the body must be a JSON object");
            return std::nullopt;
        }
        return body;
    };
    auto text_member = [](const JsonValue& body, const char* name) -> std::optional<std::string> {
        const JsonValue* value = body.find(name);
        if (!value || !value->is_string()) return std::nullopt;
        return value->as_string();
    };
    // A gauge point: x and y finite numbers inside the gauge named.
    auto point_of = [this](const httplib::Request& request, httplib::Response& response, const std::string& id,
                           std::optional<double> x, std::optional<double> y, std::int32_t& px,
                           std::int32_t& py) -> bool {
        const GaugeInfo* gauge = engine_.gauge(id);
        if (!gauge) {
            refuse(request, response, 404, "there is no gauge \"" + id + "\" (wind, wayfix or radio)");
            return false;
        }
        if (!x || !y) {
            refuse(request, response, 400, "x and y must be finite numbers");
            return false;
        }
        if (*x < 0 || *y < 0 || *x >= gauge->width || *y >= gauge->height) {
            refuse(request, response, 400,
                   "the point (" + number_text(*x) + ", " + number_text(*y) + ") lies outside the " + id + " gauge (" +
                       std::to_string(gauge->width) + " by " + std::to_string(gauge->height) + ")");
            return false;
        }
        px = static_cast<std::int32_t>(std::floor(*x));
        py = static_cast<std::int32_t>(std::floor(*y));
        return true;
    };
    auto finite_member = [](const JsonValue& body, const char* name) -> std::optional<double> {
        const JsonValue* value = body.find(name);
        if (!value || !value->is_number() || !std::isfinite(value->as_number())) return std::nullopt;
        return value->as_number();
    };

    server.Post("/api/mouse", [=, this](const httplib::Request& request, httplib::Response& response) {
        std::optional<JsonValue> body = body_of(request, response);
        if (!body) return;
        const std::string gauge = text_member(*body, "gauge").value_or("");
        std::int32_t x = 0, y = 0;
        if (!point_of(request, response, gauge, finite_member(*body, "x"), finite_member(*body, "y"), x, y)) return;
        const std::string button = text_member(*body, "button").value_or("left");
        const std::string action = text_member(*body, "action").value_or("");
        if (button != "left" && button != "right")
            return refuse(request, response, 400, "button must be \"left\" or \"right\"");
        if (action != "down" && action != "up")
            return refuse(request, response, 400, "action must be \"down\" or \"up\"");
        if (action == "up") {
            // A release is never refused: it may come while the press it ends
            // holds a modal window open; it takes effect after the window.
            const std::uint64_t input = engine_.next_input();
            engine_.post([this, gauge, x, y, right = button == "right", input] {
                engine_.mouse(gauge, x, y, right, false, input);
            });
            return reply(response, "{\"input\":" + std::to_string(input) + "}");
        }
        if (busy_with_modal(request, response)) return;
        const std::uint64_t input = engine_.next_input();
        if (!run_on_panel(request, response, [&] { engine_.mouse(gauge, x, y, button == "right", true, input); }))
            return;
        reply(response, "{\"input\":" + std::to_string(input) + "}");
    });

    server.Get("/api/hover", [=, this](const httplib::Request& request, httplib::Response& response) {
        const std::string gauge = request.get_param_value("gauge");
        std::int32_t x = 0, y = 0;
        if (!point_of(request, response, gauge, query_number(request.get_param_value("x")),
                      query_number(request.get_param_value("y")), x, y))
            return;
        if (busy_with_modal(request, response)) return;
        HoverAnswer answer;
        if (!run_on_panel(request, response, [&] { answer = engine_.hover(gauge, x, y); })) return;
        reply(response, "{\"tooltip\":" + (answer.tooltip ? json_text(*answer.tooltip) : std::string("null")) +
                            ",\"cursor\":" + json_text(answer.cursor) + "}");
    });

    // The bench's fields of simulation variables, from the variable table:
    // each with what the page shows (label, unit, step), the value last set
    // through it, and the variables it sets with the values they took.
    server.Get("/api/variables", [this](const httplib::Request&, httplib::Response& response) {
        const SimulationVariableTable& table = simulation_variable_table();
        // The values as the panels hold them, whoever set them (the page, a
        // scenario); while a modal window holds the panel, as the page last set them.
        std::map<std::int32_t, double> held;
        engine_.run(
            [&] {
                for (const SimulationVariable& variable : table.variables())
                    for (const std::string& gauge : variable.gauges)
                        if (std::optional<double> value = engine_.variable(gauge, variable.token)) {
                            held[variable.token] = *value;
                            break;
                        }
            },
            std::chrono::milliseconds(500));
        std::lock_guard lock(variables_mutex_);
        std::string json = "{\"fields\":[";
        for (const BenchField& field : table.fields()) {
            const std::vector<const SimulationVariable*> variables = table.variables_of(field.name);
            // A field that sets several variables (the heading of both gauges)
            // shows the first that no longer holds what the page set.
            double value = field_values_[field.name];
            for (const SimulationVariable* variable : variables)
                if (auto found = held.find(variable->token); found != held.end() &&
                                                           variable->to_field(found->second) != value) {
                    value = variable->to_field(found->second);
                    break;
                }
            if (json.back() == '}') json += ",";
            json += "{\"name\":" + json_text(field.name) + ",\"label\":" + json_text(field.label) +
                    ",\"unit\":" + json_text(field.unit) + ",\"step\":" + json_number(field.step) +
                    ",\"minimum\":" + (field.has_minimum ? json_number(field.minimum) : std::string("null")) +
                    ",\"value\":" + json_number(value) + ",\"variables\":[";
            for (const SimulationVariable* variable : variables) {
                if (json.back() == '}') json += ",";
                std::string gauges;
                for (const std::string& gauge : variable->gauges) gauges += (gauges.empty() ? "" : ",") + json_text(gauge);
                const auto found = held.find(variable->token);
                json += "{\"token\":" + std::to_string(variable->token) + ",\"name\":" + json_text(variable->name) +
                        ",\"unit\":" + json_text(variable->unit) + ",\"gauges\":[" + gauges + "],\"value\":" +
                        json_number(found != held.end() ? found->second : variable->from_field(value)) + "}";
            }
            json += "]}";
        }
        reply(response, json + "]}");
    });

    // {"FIELD": value, ...}: each field's value, in the field's unit, sets
    // the variables the table maps it to.
    server.Post("/api/variables", [=, this](const httplib::Request& request, httplib::Response& response) {
        std::optional<JsonValue> body = body_of(request, response);
        if (!body) return;
        if (body->as_object().empty()) return refuse(request, response, 400, "no variable given");
        const SimulationVariableTable& table = simulation_variable_table();
        // The fields are `set` lines of the variables they stand for, run on
        // every gauge as a script's lines run.
        std::string lines;
        std::vector<std::pair<std::string, double>> kept;
        for (const auto& [name, value] : body->as_object()) {
            if (!value.is_number() || !std::isfinite(value.as_number()))
                return refuse(request, response, 400, name + " must be a finite number");
            if (!table.field(name)) {
                std::string names;
                for (const BenchField& field : table.fields()) names += (names.empty() ? "" : ", ") + field.name;
                return refuse(request, response, 400, "unknown variable \"" + name + "\" (" + names + ")");
            }
            for (const SimulationVariable* variable : table.variables_of(name))
                lines += (lines.empty() ? "set " : "; set ") + variable->name + " " +
                         format_number(variable->from_field(value.as_number()));
            kept.push_back({name, value.as_number()});
        }
        if (busy_with_modal(request, response)) return;
        std::optional<std::string> error;
        if (!run_on_panel(request, response, [&] {
                for (const GaugeInfo& gauge : engine_.gauges())
                    if (std::optional<std::string> refused = engine_.command(gauge.id, lines); refused && !error)
                        error = gauge.id + ": " + *refused;
            }))
            return;
        if (error) return refuse(request, response, 409, *error);
        {
            std::lock_guard lock(variables_mutex_);
            for (auto& [name, v] : kept) field_values_[name] = v;
        }
        engine_.log("", "variables set: " + request.body);
        reply(response, "{\"ok\":true}");
    });

    server.Get("/api/scenarios", [this](const httplib::Request&, httplib::Response& response) {
        std::string json = "{\"scenarios\":[";
        for (const std::string& name : engine_.scenario_names())
            json += (json.back() == '[' ? "" : ",") + json_text(name);
        reply(response, json + "]}");
    });

    server.Post("/api/scenario", [=, this](const httplib::Request& request, httplib::Response& response) {
        std::optional<JsonValue> body = body_of(request, response);
        if (!body) return;
        const std::string action = text_member(*body, "action").value_or("");
        if (action != "play" && action != "pause" && action != "step")
            return refuse(request, response, 400, "action must be \"play\", \"pause\" or \"step\"");
        const std::string name = text_member(*body, "name").value_or("");
        if (action != "pause" && !engine_.has_scenario(name))
            return refuse(request, response, 404, "there is no scenario \"" + name + "\" (wind, wayfix or radio)");
        std::optional<double> speed;
        if (body->find("speed")) {
            speed = finite_member(*body, "speed");
            if (!speed) return refuse(request, response, 400, "speed must be a finite number");
            if (*speed <= 0 || *speed > 100)
                return refuse(request, response, 400, "speed must be above 0 and at most 100 (1 is real time)");
        }
        bool fresh = true;
        if (const JsonValue* given = body->find("fresh")) {
            if (!given->is_bool()) return refuse(request, response, 400, "fresh must be true or false");
            fresh = given->as_bool();
        }
        if (busy_with_modal(request, response)) return;
        if (!run_on_panel(request, response, [&] { engine_.scenario(action, name, speed, fresh); })) return;
        reply(response, "{\"ok\":true}");
    });

    // {"action":"start","gauge":ID} records what is done to the gauge, which
    // starts afresh; {"action":"stop"} ends it and answers {"script":TEXT}.
    server.Post("/api/record", [=, this](const httplib::Request& request, httplib::Response& response) {
        std::optional<JsonValue> body = body_of(request, response);
        if (!body) return;
        const std::string action = text_member(*body, "action").value_or("");
        if (action == "start") {
            const std::string id = text_member(*body, "gauge").value_or("");
            if (!engine_.gauge(id))
                return refuse(request, response, 404, "there is no gauge \"" + id + "\" (wind, wayfix or radio)");
            if (busy_with_modal(request, response)) return;
            if (!run_on_panel(request, response, [&] { engine_.start_recording(id); })) return;
            return reply(response, "{\"ok\":true}");
        }
        if (action != "stop") return refuse(request, response, 400, "action must be \"start\" or \"stop\"");
        if (busy_with_modal(request, response)) return;
        std::string script;
        if (!run_on_panel(request, response, [&] { script = engine_.stop_recording(); })) return;
        if (script.empty()) return refuse(request, response, 409, "nothing is being recorded");
        {
            std::lock_guard lock(recording_mutex_);
            last_recording_ = script;
        }
        reply(response, "{\"script\":" + json_ansi_text(script) + "}");
    });

    // The inspector: the gauge's elements and mouse rectangles, or with
    // record=element|rectangle and number=N the words of that record.
    server.Get("/api/inspect", [=, this](const httplib::Request& request, httplib::Response& response) {
        const std::string id = request.get_param_value("gauge");
        if (!engine_.gauge(id))
            return refuse(request, response, 404, "there is no gauge \"" + id + "\" (wind, wayfix or radio)");
        const std::string kind = request.get_param_value("record");
        std::optional<double> number;
        if (!kind.empty()) {
            number = query_number(request.get_param_value("number"));
            if (!number || *number < 1 || *number > 100000 || *number != std::floor(*number))
                return refuse(request, response, 400, "number must be a whole number from 1");
        }
        if (busy_with_modal(request, response)) return;
        std::optional<std::string> json;
        std::string error;
        if (!run_on_panel(request, response, [&] {
                const Panel* panel = engine_.panel_of(id);
                if (!panel) error = "the " + id + " gauge is not running";
                else if (kind.empty()) json = inspect_gauge(*panel);
                else json = inspect_record(*panel, kind, static_cast<unsigned>(*number), error);
            }))
            return;
        if (!json) return refuse(request, response, kind.empty() ? 409 : 404, error);
        reply(response, *json);
    });

    // The script being recorded, or the last one recorded, as a file.
    server.Get("/api/recording", [this](const httplib::Request& request, httplib::Response& response) {
        std::string script = engine_.recording_text();
        if (script.empty()) {
            std::lock_guard lock(recording_mutex_);
            script = last_recording_;
        }
        if (script.empty()) return refuse(request, response, 404, "nothing has been recorded yet");
        response.set_header("Content-Disposition", "attachment; filename=\"recorded.phs\"");
        response.set_content(script, "text/plain; charset=windows-1252");
    });

    // {"gauge":ID,"action":"restart"}: the gauge started afresh, as for a new flight.
    server.Post("/api/gauge", [=, this](const httplib::Request& request, httplib::Response& response) {
        std::optional<JsonValue> body = body_of(request, response);
        if (!body) return;
        const std::string id = text_member(*body, "gauge").value_or("");
        if (!engine_.gauge(id))
            return refuse(request, response, 404, "there is no gauge \"" + id + "\" (wind, wayfix or radio)");
        if (text_member(*body, "action").value_or("") != "restart")
            return refuse(request, response, 400, "action must be \"restart\"");
        if (busy_with_modal(request, response)) return;
        if (!run_on_panel(request, response, [&] { engine_.restart(id); })) return;
        reply(response, "{\"ok\":true}");
    });

    server.Post("/api/device", [=, this](const httplib::Request& request, httplib::Response& response) {
        std::optional<JsonValue> body = body_of(request, response);
        if (!body) return;
        const std::string action = text_member(*body, "action").value_or("");
        // The device controls are script lines of the machine's devices.
        std::string line;
        if (action == "insert") {
            const std::optional<double> tracks = finite_member(*body, "tracks");
            if (!tracks) return refuse(request, response, 400, "tracks must be a finite number");
            if (*tracks != std::floor(*tracks) || *tracks < 1 || *tracks > 99)
                return refuse(request, response, 400, "a disc holds a whole number of tracks from 1 to 99");
            line = "cd-disc";
            for (int k = 0; k < static_cast<int>(*tracks); ++k) line += " " + std::to_string(cd_track_seconds);
        } else if (action == "eject") {
            line = "cd-eject";
        } else if (action == "open-door") {
            line = "cd-door open";
        } else if (action == "mixer") {
            const std::string name = text_member(*body, "name").value_or("");
            if (name != "none" && name != "no-cd-line" && name != "no-volume" && name != "volume")
                return refuse(request, response, 400,
                              "unknown mixer \"" + name + "\" (none, no-cd-line, no-volume or volume)");
            line = "mixer " + name;
        } else {
            return refuse(request, response, 400, "action must be \"insert\", \"eject\", \"open-door\" or \"mixer\"");
        }
        if (busy_with_modal(request, response)) return;
        std::optional<std::string> error;
        if (!run_on_panel(request, response, [&] { error = engine_.command("", line); })) return;
        if (error) return refuse(request, response, 409, *error);
        engine_.log("radio", "device: " + request.body);
        // The radio looks for the mixer only when it is installed: it is
        // installed again, as when the panel is reloaded, to meet the new
        // one. What it says of it (a message box) comes after this answer.
        if (action == "mixer") engine_.post([this] { engine_.reinstall("radio", "to meet the new mixer"); });
        reply(response, "{\"ok\":true}");
    });

    server.Post("/api/modal", [=, this](const httplib::Request& request, httplib::Response& response) {
        std::optional<JsonValue> body = body_of(request, response);
        if (!body) return;
        std::string error;
        bool done = false;
        // The answer as a script queues it, for a recording of the radio.
        std::string recorded;
        const std::optional<winsim::ModalKind> kind = modal_.open_kind();
        const std::string window = kind == winsim::ModalKind::open_file ? "open-file" : "message-box";
        if (const JsonValue* cancel = body->find("cancel")) {
            if (!cancel->is_bool() || !cancel->as_bool()) return refuse(request, response, 400, "cancel must be true");
            done = modal_.cancel(error);
            recorded = "answer " + window + " cancel";
        } else if (std::optional<std::string> answer = text_member(*body, "answer")) {
            done = modal_.answer_button(*answer, error);
            recorded = "answer message-box " + *answer;
        } else if (std::optional<std::string> path = text_member(*body, "path")) {
            std::optional<std::string> file = files_.check(*path, error);
            if (!file) return refuse(request, response, 400, error);
            if (modal_.open_kind() != winsim::ModalKind::open_file)
                return refuse(request, response, 409, "no open-file dialog is open");
            // The gauge is given exactly the file checked: its Windows path
            // must lead back to it.
            winsim::Machine& machine = winsim::Machine::instance();
            const std::string windows = machine.windows_path(*file);
            if (machine.host_path(windows) != *file)
                return refuse(request, response, 400,
                              "\"" + *path + "\" has no Windows path that leads to it (" + windows + ")");
            done = modal_.answer_path(windows, error);
            recorded = "answer open-file " + script::in_quotes(windows);
        } else {
            return refuse(request, response, 400, "give an answer, a path or cancel: true");
        }
        if (!done) return refuse(request, response, 409, error);
        // Only the radio opens modal windows.
        if (engine_.recording_gauge() == "radio") engine_.record_answer(recorded);
        engine_.log("radio", "modal window answered: " + request.body);
        reply(response, "{\"ok\":true}");
    });

    server.Get("/api/files", [this](const httplib::Request& request, httplib::Response& response) {
        std::string error;
        std::optional<FolderListing> listing = files_.list(request.get_param_value("folder"), error);
        if (!listing) return refuse(request, response, 400, error);
        std::string json = "{\"folder\":" + json_text(listing->folder) + ",\"entries\":[";
        for (const FolderEntry& entry : listing->entries)
            json += (json.back() == '[' ? "" : ",") + std::string("{\"name\":") + json_text(entry.name) +
                    ",\"dir\":" + (entry.folder ? "true" : "false") + "}";
        reply(response, json + "]}");
    });

    server.Get(R"(/api/sound/([A-Za-z0-9-]{1,40}))", [this](const httplib::Request& request, httplib::Response& response) {
        std::string error;
        std::optional<SoundBody> body = engine_.sounds().body(request.matches[1], error);
        if (!body) return refuse(request, response, 404, error);
        response.set_header("Cache-Control", "no-store");
        response.set_content(std::move(body->bytes), body->content_type);
    });
}

}  // namespace host::serve

// Commands of the simulated machine's DirectShow filter graphs: how long the
// media kinds without a duration in their header play, events a graph's
// filters send, what the graphs the modules made hold and do.
#include <cmath>
#include <ostream>
#include <string>

#include "host/number_text.h"
#include "host/script/command_table.h"
#include "host/script/simulated_commands.h"
#include "host/script/script_runner.h"

#include <cstdio>
#include <optional>

#include "platform/sim/machine/machine.h"
#include "platform/sim/quartz/media_files.h"

namespace host::script {
namespace {


// Nanoseconds of a graph as seconds, to the tenth of a millisecond.
std::string graph_seconds(std::uint64_t ns) { return seconds_text(static_cast<double>(ns) / 1e9, 4); }

const char* state_name(winsim::MediaGraphState state) {
    switch (state) {
        case winsim::MediaGraphState::stopped: return "stopped";
        case winsim::MediaGraphState::paused: return "paused";
        case winsim::MediaGraphState::running: return "running";
    }
    return "?";
}

std::string hex_text(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

void media_duration(Invocation& at) {
    const std::optional<winsim::MediaKind> kind = winsim::media_kind_named(at.arg(0));
    if (!kind || *kind == winsim::MediaKind::wav)
        throw at.error("media-duration: KIND is mp3, midi or wma (a WAV lasts what its header says), found \"" +
                       at.arg(0) + "\"");
    const double seconds = parse_seconds(at.arg(1), at.number());
    machine().set_media_duration(*kind, static_cast<std::uint64_t>(std::llround(seconds * 1e9)));
}

// The graph made last, released or not.
std::optional<winsim::MediaGraphRecord> last_graph() {
    const auto graphs = machine().media_graphs();
    if (graphs.empty()) return std::nullopt;
    return graphs.back();
}

void media_event(Invocation& at) {
    const auto code = parse_integer(at.arg(0), at.number(), "the event code", 0, 0x7FFFFFFF);
    winsim::MediaEventRecord event;
    event.code = static_cast<std::int32_t>(code);
    if (at.args.size() > 1)
        event.param1 = static_cast<std::intptr_t>(
            parse_integer(at.arg(1), at.number(), "the first parameter", -0x80000000LL, 0xFFFFFFFFLL));
    if (at.args.size() > 2)
        event.param2 = static_cast<std::intptr_t>(
            parse_integer(at.arg(2), at.number(), "the second parameter", -0x80000000LL, 0xFFFFFFFFLL));
    const auto graph = last_graph();
    if (!graph || !machine().queue_media_event(graph->number, event))
        throw at.error("media-event: the graph made last is not there or has been released");
}

void media_show(Invocation& at) {
    std::ostream& out = at.script.out();
    const auto graphs = machine().media_graphs();
    unsigned alive = 0;
    for (const auto& graph : graphs) alive += graph.references != 0 ? 1 : 0;
    out << graphs.size() << " filter graphs, " << alive << " not released\n";
    for (const winsim::MediaGraphRecord& graph : graphs) {
        out << "  graph " << graph.number << ": " << state_name(graph.state) << " at "
            << graph_seconds(graph.position_ns) << " s of " << graph_seconds(graph.duration_ns) << " s (stop "
            << graph_seconds(graph.stop_ns) << " s), volume " << graph.volume << ", balance " << graph.balance << ", "
            << graph.runs << " runs, " << graph.pauses << " pauses, " << graph.stops << " stops, " << graph.seeks
            << " seeks, " << graph.ends << " ends\n"
            << "    events: " << graph.events.size() << " queued, " << graph.events_taken << " taken, "
            << graph.events_freed << " freed; notify window "
            << (graph.notify_window != 0 ? hex_text(graph.notify_window) : "none") << " message "
            << hex_text(static_cast<std::uint32_t>(graph.notify_message)) << " data " << graph.notify_data
            << (graph.notify_flags != 0 ? " (no notify)" : "") << "\n"
            << "    " << graph.references << " references:";
        for (const winsim::MediaInterfaceReferences& part : graph.interfaces)
            out << " " << part.name << " " << part.references;
        out << "\n";
        for (const winsim::MediaFileRecord& file : graph.files)
            out << "    file \"" << file.path << "\" (" << winsim::media_kind_name(file.kind) << ", "
                << graph_seconds(file.duration_ns) << " s)\n";
    }
}

void expect_media_graphs(Invocation& at) {
    unsigned alive = 0;
    for (const auto& graph : machine().media_graphs()) alive += graph.references != 0 ? 1 : 0;
    at.script.check(at, alive == parse_integer(at.arg(0), at.number(), "the count", 0, 1000000),
                    std::to_string(alive) + " filter graphs not released, expected " + at.arg(0));
}

void expect_media(Invocation& at) {
    const std::string& field = at.arg(0);
    const std::string& want = at.arg(1);
    const bool timed = field == "position" || field == "duration" || field == "stop";
    if (at.args.size() == 3 && !timed)
        throw at.error("expect media: only position, duration and stop take a tolerance");
    const auto graph = last_graph();
    if (!graph) {
        at.script.check(at, false, "the modules made no filter graph, expected its " + field + " " + want);
        return;
    }
    const std::string subject = "the filter graph's " + field;

    if (field == "file" || field == "kind" || field == "state") {
        std::string actual = "none";
        if (field == "state") actual = state_name(graph->state);
        else if (!graph->files.empty())
            actual = field == "file" ? graph->files.back().path : winsim::media_kind_name(graph->files.back().kind);
        at.script.check(at, actual == want, subject + " is " + in_quotes(actual) + ", expected " + in_quotes(want));
        return;
    }
    if (timed) {
        double tolerance = 0;
        if (at.args.size() == 3) {
            if (at.arg(2).size() < 2 || at.arg(2)[0] != '~')
                throw at.error("a tolerance is written ~SECONDS, e.g. ~0.1");
            tolerance = parse_seconds(at.arg(2).substr(1), at.number());
        }
        const std::uint64_t ns = field == "position" ? graph->position_ns
                                 : field == "duration" ? graph->duration_ns
                                                       : graph->stop_ns;
        at.script.check(at, std::fabs(static_cast<double>(ns) / 1e9 - parse_seconds(want, at.number())) <=
                                tolerance + 0.00005,
                        subject + " is " + graph_seconds(ns) + " s, expected " + want);
        return;
    }
    struct Field {
        const char* name;
        long long value;
    };
    const Field fields[] = {
        {"files", static_cast<long long>(graph->files.size())},
        {"volume", graph->volume},
        {"balance", graph->balance},
        {"runs", graph->runs},
        {"pauses", graph->pauses},
        {"stops", graph->stops},
        {"seeks", graph->seeks},
        {"ends", graph->ends},
        {"events", static_cast<long long>(graph->events.size())},
        {"taken", graph->events_taken},
        {"freed", graph->events_freed},
        {"references", graph->references},
        {"notify-message", static_cast<std::uint32_t>(graph->notify_message)},
        {"notify-data", static_cast<long long>(graph->notify_data)},
    };
    for (const Field& candidate : fields) {
        if (field != candidate.name) continue;
        const long long expected = parse_integer(want, at.number(), "the value", -0x80000000LL, 0xFFFFFFFFLL);
        at.script.check(at, candidate.value == expected,
                        subject + " is " + std::to_string(candidate.value) + ", expected " + want);
        return;
    }
    throw at.error("expect media: FIELD is file, kind, state, position, duration, stop, files, volume, balance, "
                   "runs, pauses, stops, seeks, ends, events, taken, freed, references, notify-message or "
                   "notify-data, found \"" + field + "\"");
}

}  // namespace

void add_media_commands(CommandTable& table) {
    auto add = [&](Command command) { add_simulated(table, std::move(command)); };
    add({.name = "media-duration",
         .usage = "mp3|midi|wma SECONDS",
         .help = "how long files of that kind play when a filter graph renders them from now on\n"
                 "(default 10 s); a WAV plays for its data bytes over its bytes a second",
         .least = 2,
         .most = 2,
         .run = media_duration});
    add({.name = "media-event",
         .usage = "CODE [PARAM1 [PARAM2]]",
         .help = "the filter graph made last queues an event (EC_COMPLETE 1, EC_USERABORT 2,\n"
                 "EC_ERRORABORT 3, ...) as one of its filters would, and posts its notification\n"
                 "message to the window SetNotifyWindow named",
         .least = 1,
         .most = 3,
         .run = media_event});
    add({.name = "media",
         .help = "print the filter graphs the modules made: state, position, duration, volume,\n"
                 "calls, events, notification window, references by interface, files rendered",
         .run = media_show});
    add({.section = Section::checks,
         .name = "expect media-graphs",
         .usage = "COUNT",
         .help = "check how many filter graphs are not released",
         .least = 1,
         .most = 1,
         .run = expect_media_graphs});
    add({.section = Section::checks,
         .name = "expect media",
         .usage = "FIELD VALUE [~SECONDS]",
         .help = "check the filter graph made last (released too). FIELD: file (the last rendered,\n"
                 "or none) kind (wav mp3 midi wma or none) state (running stopped paused), position\n"
                 "duration stop in seconds, files volume balance runs pauses stops seeks ends (plays\n"
                 "that reached their end) events (queued) taken freed references notify-message\n"
                 "notify-data",
         .least = 2,
         .most = 3,
         .run = expect_media});
}

}  // namespace host::script

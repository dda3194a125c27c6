// Commands that drive the gauge: load, the clock, variables, the mouse, the
// gauge callback, and printing what it shows.
#include <cmath>
#include <ostream>

#include "host/gauge_state.h"
#include "host/layout.h"
#include "host/script/command_table.h"
#include "host/script/script_runner.h"

namespace host::script {
namespace {

void print_click(ScriptRunner& script, const std::string& x, const std::string& y, long long times,
                 const char* verb = "click") {
    std::ostream& out = script.out();
    const ClickResult& result = script.last_click().result;
    out << verb << " (" << x << ", " << y << ")";
    if (times != 1) out << " x" << times;
    if (result.handled)
        out << ": rectangle " << result.rectangle << ", handler returned " << result.returned << "\n";
    else
        out << ": no rectangle takes it\n";
}

unsigned updates_for(double seconds, const Panel& panel) {
    return static_cast<unsigned>(std::lround(seconds * panel.updates_per_second()));
}

}  // namespace

void add_panel_commands(CommandTable& table) {
    table.add({.section = Section::panel,
               .name = "load",
               .usage = "MODULE",
               .help = "load a gauge module; a bare name gets the platform's extension and is\n"
                       "looked for beside the script, then in each --module-path folder.\n"
                       "Loading again ends the gauge before (kill, unload): the module starts anew",
               .least = 1,
               .most = 1,
               .run = [](Invocation& at) { at.script.load_panel(at.arg(0), at); }});
    table.add({.section = Section::panel,
               .name = "rate",
               .usage = "N",
               .help = "updates per simulated second (default 18) for the gauges loaded after it",
               .least = 1,
               .most = 1,
               .not_live = "the bench's gauges keep the bench's rate (panel-host serve --rate)",
               .run =
                   [](Invocation& at) {
                       at.script.options().updates_per_second =
                           static_cast<unsigned>(parse_integer(at.arg(0), at.number(), "the update rate", 1, 1000));
                   }});
    table.add({.section = Section::panel,
               .name = "start",
               .help = "query, install, initialize and generate the gauge (done by the first\n"
                       "update or click otherwise; after stop only start installs it again)",
               .run = [](Invocation& at) { at.script.require_panel(at).start(); }});
    table.add({.section = Section::panel,
               .name = "stop",
               .help = "kill the gauge; what its kill does is checked like any command",
               .run = [](Invocation& at) { at.script.require_panel(at).stop(); }});
    table.add({.section = Section::panel,
               .name = "set",
               .usage = "VARIABLE VALUE",
               .help = "set a simulation variable, by token (decimal or 0x) or by its name in\n"
                       "the table of simulation variables (AIRCRAFT_LATITUDE); VALUE may be nan, inf, -inf",
               .least = 2,
               .most = 2,
               .run =
                   [](Invocation& at) {
                       at.script.require_panel(at).set_variable(parse_token(at.arg(0), at.number()),
                                                                parse_number(at.arg(1), at.number(), "the value"));
                   }});
    table.add({.section = Section::panel,
               .name = "update",
               .usage = "[N]",
               .help = "run N updates (default 1): update, then draw; the clock moves a tick each",
               .least = 0,
               .most = 1,
               .run =
                   [](Invocation& at) {
                       at.script.require_panel(at);
                       const unsigned count =
                           at.args.empty() ? 1
                                           : static_cast<unsigned>(parse_integer(at.arg(0), at.number(),
                                                                                 "the update count", 0, 1000000));
                       at.script.run_updates(count, at.number());
                   }});
    table.add({.section = Section::panel,
               .name = "run",
               .usage = "SECONDS",
               .help = "run updates for that much simulated time, e.g. run 2.5s",
               .least = 1,
               .most = 1,
               .run =
                   [](Invocation& at) {
                       const double seconds = parse_seconds(at.arg(0), at.number());
                       at.script.run_updates(updates_for(seconds, at.script.require_panel(at)), at.number());
                   }});
    table.add({.section = Section::panel,
               .name = "ramp",
               .usage = "VARIABLE FROM TO N",
               .help = "run N updates with the variable (a token or a name, as for set) moving evenly\n"
                       "from FROM to TO",
               .least = 4,
               .most = 4,
               .run =
                   [](Invocation& at) {
                       const unsigned n = at.number();
                       const std::int32_t token = parse_token(at.arg(0), n);
                       const double from = parse_number(at.arg(1), n, "the first value");
                       const double to = parse_number(at.arg(2), n, "the last value");
                       const auto count = static_cast<unsigned>(parse_integer(at.arg(3), n, "the update count", 1, 1000000));
                       Panel& panel = at.script.require_panel(at);
                       for (unsigned step = 0; step < count && !at.script.fault_pending(); ++step) {
                           panel.set_variable(token, count == 1 ? to : from + (to - from) * step / (count - 1));
                           at.script.run_updates(1, n);
                       }
                   }});
    table.add({.section = Section::panel,
               .name = "click",
               .usage = "X Y [left|right|repeat|FLAGS] [times N]",
               .help = "click a gauge point N times (default 1, 0 clicks nothing); prints the\n"
                       "rectangle that took it",
               .least = 2,
               .most = 5,
               .run =
                   [](Invocation& at) {
                       const unsigned n = at.number();
                       std::size_t next = 2;
                       Word flags = layout::mouse::left_button;
                       if (at.args.size() > next && at.arg(next) != "times") flags = parse_event_flags(at.arg(next++), n);
                       long long times = 1;
                       if (at.args.size() > next) {
                           if (at.arg(next) != "times" || at.args.size() != next + 2)
                               throw at.error("usage: click X Y [left|right|repeat|FLAGS] [times N]");
                           times = parse_integer(at.arg(next + 1), n, "the number of clicks", 0, 10000);
                       } else if (at.args.size() != next) {
                           throw at.error("usage: click X Y [left|right|repeat|FLAGS] [times N]");
                       }
                       const std::int32_t x = parse_coordinate(at.arg(0), n), y = parse_coordinate(at.arg(1), n);
                       Panel& panel = at.script.require_panel(at);
                       for (long long k = 0; k < times && !at.script.fault_pending(); ++k) {
                           at.script.last_click().done = true;
                           at.script.last_click().result = panel.click(x, y, flags);
                           at.script.collect_faults(n);
                       }
                       if (times > 0) print_click(at.script, at.arg(0), at.arg(1), times);
                   }});
    table.add({.section = Section::panel,
               .name = "hold",
               .usage = "X Y SECONDS",
               .help = "hold the left button down on a point: a left click, then the updates of\n"
                       "that much simulated time, each followed by a repeat click, then release",
               .least = 3,
               .most = 3,
               .run =
                   [](Invocation& at) {
                       const unsigned n = at.number();
                       const std::int32_t x = parse_coordinate(at.arg(0), n), y = parse_coordinate(at.arg(1), n);
                       const double seconds = parse_seconds(at.arg(2), n);
                       Panel& panel = at.script.require_panel(at);
                       LastClick& last = at.script.last_click();
                       last.done = true;
                       last.result = panel.press(x, y);
                       at.script.collect_faults(n);
                       if (!at.script.fault_pending()) at.script.run_updates(updates_for(seconds, panel), n);
                       unsigned repeats = 0;
                       if (const std::optional<Panel::HeldButton>& held = panel.held()) {
                           repeats = held->repeats;
                           last.result = held->last;
                       }
                       panel.release();
                       std::ostream& out = at.script.out();
                       out << "hold (" << at.arg(0) << ", " << at.arg(1) << ") " << at.arg(2) << ": " << repeats
                           << " repeats";
                       if (last.result.handled)
                           out << ", rectangle " << last.result.rectangle << ", handler returned "
                               << last.result.returned << "\n";
                       else
                           out << ", no rectangle takes them\n";
                   }});
    table.add({.section = Section::panel,
               .name = "press",
               .usage = "X Y [left|right]",
               .help = "press a mouse button on a point and keep it down: the left button then\n"
                       "gets a repeat click after each update until release (what hold does in one line)",
               .least = 2,
               .most = 3,
               .run =
                   [](Invocation& at) {
                       const unsigned n = at.number();
                       const std::int32_t x = parse_coordinate(at.arg(0), n), y = parse_coordinate(at.arg(1), n);
                       if (at.args.size() == 3 && at.arg(2) != "left" && at.arg(2) != "right")
                           throw at.error("usage: press X Y [left|right]");
                       const bool right = at.args.size() == 3 && at.arg(2) == "right";
                       Panel& panel = at.script.require_panel(at);
                       at.script.last_click().done = true;
                       at.script.last_click().result = panel.press(x, y, right);
                       print_click(at.script, at.arg(0), at.arg(1), 1, "press");
                   }});
    table.add({.section = Section::panel,
               .name = "release",
               .help = "let the mouse button go; prints how many repeat clicks it got",
               .run =
                   [](Invocation& at) {
                       Panel& panel = at.script.require_panel(at);
                       const unsigned repeats = panel.held() ? panel.held()->repeats : 0;
                       if (panel.held()) at.script.last_click().result = panel.held()->last;
                       panel.release();
                       at.script.out() << "release after " << repeats << " repeats\n";
                   }});
    table.add({.section = Section::panel,
               .name = "send",
               .usage = "MESSAGE [EXTRA]",
               .help = "send the gauge callback of a version 700 gauge any message id, with an\n"
                       "extra word (default 0)",
               .least = 1,
               .most = 2,
               .run =
                   [](Invocation& at) {
                       const unsigned n = at.number();
                       const auto message = static_cast<std::int32_t>(
                           parse_integer(at.arg(0), n, "the message id", -0x80000000LL, 0x7FFFFFFF));
                       const Word extra = at.args.size() == 2 ? static_cast<Word>(parse_integer(
                                                                    at.arg(1), n, "the extra word", -0x80000000LL, 0xFFFFFFFFLL))
                                                              : 0;
                       const bool sent = at.script.require_panel(at).send_message(message, extra);
                       at.script.out() << "message " << message << (sent ? " sent" : " abandoned") << "\n";
                   }});
    table.add({.section = Section::panel,
               .name = "tooltip",
               .usage = "X Y",
               .help = "print the tooltip at a gauge point, inserts %1!s! to %9!s! filled",
               .least = 2,
               .most = 2,
               .run =
                   [](Invocation& at) {
                       const std::optional<std::string> text = at.script.require_panel(at).tooltip(
                           parse_coordinate(at.arg(0), at.number()), parse_coordinate(at.arg(1), at.number()));
                       at.script.out() << "tooltip (" << at.arg(0) << ", " << at.arg(1)
                                       << "): " << (text ? in_quotes(*text) : "none") << "\n";
                   }});
    table.add({.section = Section::panel,
               .name = "show",
               .usage = "[text|json|brief]",
               .help = "print the gauge's state: elements, mouse rectangles, key events",
               .least = 0,
               .most = 1,
               .run =
                   [](Invocation& at) {
                       const std::string form = at.args.empty() ? "text" : at.arg(0);
                       Panel& panel = at.script.require_panel(at);
                       if (form == "text") at.script.out() << to_text(panel.state());
                       else if (form == "json") at.script.out() << to_json(panel.state()) << "\n";
                       else if (form == "brief") at.script.print_brief();
                       else throw at.error("show: unknown form \"" + form + "\" (text, json or brief)");
                   }});
    table.add({.section = Section::panel,
               .name = "trace",
               .usage = "on|off",
               .help = "print a brief state line after every update",
               .least = 1,
               .most = 1,
               .run =
                   [](Invocation& at) {
                       if (at.arg(0) != "on" && at.arg(0) != "off") throw at.error("usage: trace on|off");
                       at.script.set_trace(at.arg(0) == "on");
                   }});
    table.add({.section = Section::panel,
               .name = "echo",
               .usage = "TEXT...",
               .help = "print the text (the live bench holds a scenario 1.5 s at speed 1 to read it)",
               .least = 0,
               .most = Command::any,
               .run =
                   [](Invocation& at) {
                       for (std::size_t k = 0; k < at.args.size(); ++k) at.script.out() << (k ? " " : "") << at.arg(k);
                       at.script.out() << "\n";
                       if (at.script.live()) at.script.options().stage->narrated();
                   }});
}

}  // namespace host::script

/*
 * Runs a script of one-line commands against a simulated gauge. run() reads the lines,
 * split_words() cuts them into words and execute() carries them out; expect lines go on to
 * expect() and expect_element(), which count results through check(). Module faults wait in
 * pending_faults_ and must be matched by expect fault lines right after the command that caused
 * them, or the script stops. Errors in a line also stop it, while a failed check is only counted
 * and reported. Commands on the gauge need a load before them, and the panel, the last click and
 * the trace setting last from line to line.
 */
#include "host/script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <ostream>
#include <sstream>

#include "host/host_error.h"
#include "host/layout.h"
#include "host/render/picture_command.h"

namespace host {
namespace {

#if defined(_WIN32)
constexpr const char* module_extension = ".gau";
#else
constexpr const char* module_extension = ".so";
#endif

// An error in one line of a script.
class LineError : public HostError {
public:
    // Carries its own line number, because the line at fault isn't always the one being read: a
    // module fault is noticed at the following command but belongs to the earlier one.
    LineError(unsigned line, const std::string& message) : HostError(message), line(line) {}
    unsigned line;
};

// Words separated by blanks; "double quotes" keep blanks, with \" and \\ as
// escapes; # starts a comment outside quotes.
std::vector<std::string> split_words(const std::string& text, unsigned number) {
    std::vector<std::string> words;
    std::size_t n = 0;
    while (n < text.size()) {
        char c = text[n];
        // Carriage returns count as blanks, so scripts with Windows line ends read the same.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++n;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string word;
            ++n;
            bool closed = false;
            while (n < text.size()) {
                char d = text[n++];
                // A backslash inside quotes keeps the next character as it is, whatever it is, so
                // \n gives the letter n. A backslash at the very end has nothing to escape and
                // leads to the error for unterminated text.
                if (d == '\\' && n < text.size()) {
                    word += text[n++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    word += d;
                }
            }
            if (!closed) throw LineError(number, "unterminated quoted text");
            // Kept even when empty, so that "" can stand for an empty text in a check.
            words.push_back(std::move(word));
        } else {
            // A plain word ends at a blank or at #, so 90#note gives 90. A quote inside it is an
            // ordinary character: a"b c" gives the two words a"b and c".
            std::size_t end = text.find_first_of(" \t\r#", n);
            if (end == std::string::npos) end = text.size();
            words.push_back(text.substr(n, end - n));
            n = end;
        }
    }
    return words;
}

// Takes the fixed spellings of nan and inf first, then asks strtod for a number that uses up the
// whole word. So 12kt is refused, and so are 1e999, which is out of range, and any other spelling
// of nan.
double parse_number(const std::string& word, unsigned line, const char* what) {
    if (word == "nan" || word == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (word == "inf" || word == "+inf") return std::numeric_limits<double>::infinity();
    if (word == "-inf") return -std::numeric_limits<double>::infinity();
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(word.c_str(), &end);
    if (word.empty() || end != word.c_str() + word.size() || std::isnan(value) || errno == ERANGE)
        throw LineError(line, std::string("expected a number for ") + what + ", found \"" + word + "\"");
    return value;
}

// Base 0 lets scripts write 0x51 for 81, and also makes a leading zero octal, so 010 is 8. The
// limits low and high are themselves allowed, and the message names them when the value lies
// outside.
long long parse_integer(const std::string& word, unsigned line, const char* what, long long low, long long high) {
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(word.c_str(), &end, 0);
    if (word.empty() || end != word.c_str() + word.size() || errno == ERANGE)
        throw LineError(line, std::string("expected a whole number for ") + what + ", found \"" + word + "\"");
    if (value < low || value > high)
        throw LineError(line, std::string(what) + " must be from " + std::to_string(low) + " to " +
                                  std::to_string(high) + ", found " + word);
    return value;
}

// The limits keep the value well inside 32 bits, so the cast can't change it.
std::int32_t parse_coordinate(const std::string& word, unsigned line) {
    return static_cast<std::int32_t>(parse_integer(word, line, "a coordinate", -100000, 100000));
}

// Tokens start at 1, and the upper limit is the largest value that fits std::int32_t.
std::int32_t parse_token(const std::string& word, unsigned line) {
    return static_cast<std::int32_t>(parse_integer(word, line, "a variable token", 1, 0x7FFFFFFF));
}

// A number goes through as raw flags, so combinations without a name can be sent too; 0 is
// refused, as it would carry no event.
Word parse_event_flags(const std::string& word, unsigned line) {
    if (word == "left") return 0x20000000;
    if (word == "right") return 0x80000000;
    if (word == "repeat") return 0x00200000;
    return static_cast<Word>(parse_integer(word, line, "mouse event flags (left, right, repeat or a number)", 1,
                                           0xFFFFFFFFLL));
}

// The counts include the command word itself: set TOKEN VALUE asks for exactly 3.
void expect_count(const std::vector<std::string>& words, std::size_t low, std::size_t high, unsigned line,
                  const char* usage) {
    if (words.size() < low || words.size() > high) throw LineError(line, std::string("usage: ") + usage);
}

std::string in_quotes(const std::string& text) { return "\"" + text + "\""; }

// Nan and infinity are handled before the subtraction, since nan equals nothing and infinity minus
// infinity is nan. An expected nan matches only nan, and an expected infinity only the one of the
// same sign. With a tolerance of 0 the numbers must be equal.
bool same_number(double actual, double expected, double tolerance) {
    if (std::isnan(expected)) return std::isnan(actual);
    if (std::isinf(expected)) return actual == expected;
    return std::fabs(actual - expected) <= tolerance;
}

}  // namespace

// Printed as it stands, so a command, field or limit changed in execute(), expect() or
// expect_element() has to be changed here by hand.
const char* script_help() {
    return R"(Script commands (one a line; # starts a comment; "quotes" keep blanks):
  load MODULE                 load a gauge module; a bare name gets the platform's
                              extension and is looked for beside the script, then
                              in each --module-path folder. Loading again ends the
                              gauge before (kill, unload): the module starts anew
  rate N                      updates per simulated second (default 18) for the
                              gauges loaded after it
  start                       query, install, initialize and generate the gauge
                              (done by the first update or click otherwise)
  set TOKEN VALUE             set a simulation variable; VALUE may be nan, inf, -inf
  update [N]                  run N updates (default 1): update, then draw
  run SECONDS                 run updates for that much simulated time, e.g. run 2.5s
  ramp TOKEN FROM TO N        run N updates with the variable moving evenly from FROM to TO
  click X Y [EVENT] [times N] click a gauge point (N times); EVENT: left (default),
                              right, repeat or a number of mouse event flags
  tooltip X Y                 print the tooltip at a gauge point
  show [text|json|brief]      print the gauge's state
  trace on|off                print a brief state line after every update
  picture FILE [SCALE] [nearest|smooth]
                              write the gauge as it is now to a PNG file, SCALE
                              picture pixels per gauge pixel (default 1, up to 16);
                              nearest (default) enlarges each gauge pixel, smooth
                              draws at the picture's size (Linux build only)
  echo TEXT...                print the text
  stop                        kill the gauge
Checks (a failed check is reported and the script goes on; it then exits 1):
  expect element N FIELD VALUE [~TOLERANCE]
         FIELD: kind bitmap x y flags hidden value angle rotation dx dy icon
                shown-bitmap text foreground background highlight font weight
                width height var1 var2 var3
  expect tooltip X Y TEXT|none
  expect clicked RECTANGLE|none [returned VALUE]   the last click
  expect key-events COUNT
  expect key-event INDEX EVENT VALUE               1-based, in sending order
  expect fault TEXT           the previous command caused a module fault naming TEXT
A module fault not expected this way, or a bad command, stops the script (exit 2).
)";
}

// Both streams are kept by reference and must outlive the runner.
ScriptRunner::ScriptRunner(std::ostream& out, std::ostream& errors, ScriptOptions options)
    : out_(out), errors_(errors), options_(std::move(options)) {}

ScriptRunner::~ScriptRunner() = default;

// Carries on from the state the runner is in: outcome_ is not set back here, so counts add up when
// one runner runs several texts.
ScriptOutcome ScriptRunner::run(const std::string& text, const std::string& file_name) {
    file_name_ = file_name;
    // Empty when the name has no folder part; resolve_module() then leaves this place out of its
    // search.
    script_folder_ = std::filesystem::path(file_name).parent_path().string();
    std::istringstream lines(text);
    std::string content;
    unsigned number = 0;
    try {
        while (std::getline(lines, content)) {
            ++number;
            Line line{number, split_words(content, number)};
            if (line.words.empty()) continue;
            const bool checks_fault = line.words.size() >= 2 && line.words[0] == "expect" && line.words[1] == "fault";
            if (!checks_fault && !pending_faults_.empty()) {
                throw LineError(pending_faults_line_, "module fault: " + pending_faults_.front());
            }
            execute(line);
            // Faults are fetched after every command, so each is tied to the line that caused it.
            collect_faults(number);
        }
        // A fault from the last command has no following line that would notice it, so it is
        // looked for once more.
        if (!pending_faults_.empty()) throw LineError(pending_faults_line_, "module fault: " + pending_faults_.front());
    } catch (const LineError& error) {
        errors_ << file_name_ << ":" << error.line << ": " << error.what() << "\n";
        outcome_.error = true;
    } catch (const std::exception& error) {
        // Other exceptions carry no line number, so the line being read stands in for it.
        errors_ << file_name_ << ":" << number << ": " << error.what() << "\n";
        outcome_.error = true;
    }
    return outcome_;
}

// Moves new faults from the panel to the end of pending_faults_. The line is noted only while the
// list is empty, so it belongs to the oldest fault, the one run() reports.
void ScriptRunner::collect_faults(unsigned line) {
    if (!panel_) return;
    for (std::string& fault : panel_->take_faults()) {
        if (pending_faults_.empty()) pending_faults_line_ = line;
        pending_faults_.push_back(std::move(fault));
    }
}

// The reference holds until the next load, which destroys this panel.
Panel& ScriptRunner::require_panel(const Line& line) {
    if (!panel_) throw LineError(line.number, line.words[0] + ": no gauge is loaded yet (use load MODULE first)");
    return *panel_;
}

std::string ScriptRunner::resolve_module(const std::string& name, const Line& line) const {
    namespace fs = std::filesystem;
    fs::path given(name);
    std::vector<fs::path> candidates;
    // Any extension counts, not just the platform's: ZOLV_WIND_GAUGE becomes ZOLV_WIND_GAUGE.so on
    // Linux, while a name like gauge.v2 is left as it is.
    const bool bare = !given.has_extension();
    fs::path file = bare ? fs::path(name + module_extension) : given;
    if (given.is_absolute()) {
        candidates.push_back(file);
    } else {
        // The order decides which module wins when several folders hold the name: first as given,
        // which means from the current folder, then beside the script, then the module path in its
        // own order.
        candidates.push_back(file);
        if (!script_folder_.empty()) candidates.push_back(fs::path(script_folder_) / file);
        for (const std::string& folder : options_.module_path) candidates.push_back(fs::path(folder) / file);
    }
    for (const fs::path& candidate : candidates) {
        // With an error code a folder that can't be read counts as not found, and the search goes
        // on instead of throwing.
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate.string();
    }
    std::string searched;
    for (const fs::path& candidate : candidates) searched += "\n  " + candidate.string();
    throw LineError(line.number, "load: no module " + file.string() + " found; looked for:" + searched);
}

// Stops after the first update that faults, so later updates don't run on a gauge in trouble and
// the faulty one prints no trace line. A count of 0 still demands a loaded gauge.
void ScriptRunner::run_updates(unsigned count, const Line& line) {
    Panel& panel = require_panel(line);
    for (unsigned n = 0; n < count; ++n) {
        panel.update();
        collect_faults(line.number);
        if (!pending_faults_.empty()) return;
        if (trace_) print_brief(panel);
    }
}

// Every brief line goes through here, both from trace and from show brief, so the callback runs
// once for each, after its line is written and with the panel in the state printed.
void ScriptRunner::print_brief(const Panel& panel) {
    out_ << to_brief(panel.state()) << "\n";
    if (options_.on_brief_line) options_.on_brief_line(panel);
}

// The words are never empty here, because run() skips such lines. A misused command throws and
// ends the script.
void ScriptRunner::execute(const Line& line) {
    const std::vector<std::string>& w = line.words;
    const std::string& command = w[0];
    const unsigned n = line.number;

    if (command == "load") {
        expect_count(w, 2, 2, n, "load MODULE");
        // A second load ends the gauge loaded before; a module loaded anew
        // starts from its load values.
        if (panel_) {
            // The old panel must be gone before the new one is built; assigning over it would have
            // both alive for a while. If the load then fails, no gauge is loaded. The last click
            // is cleared as well, so expect clicked can't see one made on the old gauge.
            panel_.reset();
            last_click_ = {};
        }
        PanelOptions options;
        options.updates_per_second = options_.updates_per_second;
        try {
            panel_ = std::make_unique<Panel>(resolve_module(w[1], line), options);
        } catch (const LineError&) {
            // Errors from resolve_module() already have their line and begin with load:, so they
            // pass unchanged; the next handler would put load: in front a second time.
            throw;
        } catch (const HostError& error) {
            throw LineError(n, std::string("load: ") + error.what());
        }
        out_ << "loaded gauge \"" << panel_->model().name << "\" (version " << panel_->model().version << ", "
             << panel_->model().elements.size() << " elements) from " << panel_->module().path() << "\n";
    } else if (command == "rate") {
        expect_count(w, 2, 2, n, "rate UPDATES_PER_SECOND");
        // Only the option changes; the panel gets its rate when it is made, so this counts from
        // the next load.
        options_.updates_per_second = static_cast<unsigned>(parse_integer(w[1], n, "the update rate", 1, 1000));
    } else if (command == "start") {
        expect_count(w, 1, 1, n, "start");
        require_panel(line).start();
    } else if (command == "stop") {
        expect_count(w, 1, 1, n, "stop");
        require_panel(line).stop();
    } else if (command == "set") {
        expect_count(w, 3, 3, n, "set TOKEN VALUE");
        require_panel(line).set_variable(parse_token(w[1], n), parse_number(w[2], n, "the value"));
    } else if (command == "update") {
        expect_count(w, 1, 2, n, "update [COUNT]");
        unsigned count = w.size() == 2 ? static_cast<unsigned>(parse_integer(w[1], n, "the update count", 0, 1000000)) : 1;
        run_updates(count, line);
    } else if (command == "run") {
        expect_count(w, 2, 2, n, "run SECONDS");
        std::string duration = w[1];
        // One s at the end is dropped, so 2.5s and 2.5 mean the same. A lone s leaves an empty
        // word, which parse_number() refuses.
        if (!duration.empty() && duration.back() == 's') duration.pop_back();
        double seconds = parse_number(duration, n, "the duration in seconds");
        // Written as a negated comparison so that nan, which fails every comparison, is refused
        // too.
        if (!(seconds >= 0) || seconds > 100000) throw LineError(n, "run: the duration must be from 0 to 100000 s");
        Panel& panel = require_panel(line);
        // Rounds to the nearest whole update: at 18 a second, 2.5 s gives 45 updates, 0.1 s gives
        // 2 and 0.02 s gives none. The limits on time and rate keep the count at 100 million or
        // less, which fits unsigned.
        run_updates(static_cast<unsigned>(std::lround(seconds * panel.updates_per_second())), line);
    } else if (command == "ramp") {
        expect_count(w, 5, 5, n, "ramp TOKEN FROM TO UPDATES");
        const std::int32_t token = parse_token(w[1], n);
        const double from = parse_number(w[2], n, "the first value");
        const double to = parse_number(w[3], n, "the last value");
        const auto count = static_cast<unsigned>(parse_integer(w[4], n, "the update count", 1, 1000000));
        Panel& panel = require_panel(line);
        for (unsigned step = 0; step < count && pending_faults_.empty(); ++step) {
            // Both ends are reached: ramp 81 0 90 4 sets 0, 30, 60 and 90. With a single update
            // the divisor count - 1 would be 0, so the last value is taken directly.
            panel.set_variable(token, count == 1 ? to : from + (to - from) * step / (count - 1));
            run_updates(1, line);
        }
    } else if (command == "click") {
        // click X Y [EVENT] [times N]
        const char* usage = "click X Y [left|right|repeat|FLAGS] [times N]";
        expect_count(w, 3, 6, n, usage);
        // Index of the first optional word. In click 10 20 right times 3 the word right is taken
        // as the event and moves it to 4, where times must stand with exactly one word after it.
        std::size_t next = 3;
        // The same flags as left, used when no event is named.
        Word flags = 0x20000000;
        if (w.size() > next && w[next] != "times") flags = parse_event_flags(w[next++], n);
        long long times = 1;
        if (w.size() > next) {
            if (w[next] != "times" || w.size() != next + 2) throw LineError(n, std::string("usage: ") + usage);
            times = parse_integer(w[next + 1], n, "the number of clicks", 1, 10000);
        } else if (w.size() != next) {
            throw LineError(n, std::string("usage: ") + usage);
        }
        Panel& panel = require_panel(line);
        const std::int32_t x = parse_coordinate(w[1], n), y = parse_coordinate(w[2], n);
        // A fault ends the series, and last_click_ then holds the click that caused it. Without a
        // fault it holds the last of the series, which the line printed below and expect clicked
        // both use.
        for (long long k = 0; k < times && pending_faults_.empty(); ++k) {
            last_click_.done = true;
            last_click_.result = panel.click(x, y, flags);
            collect_faults(n);
        }
        out_ << "click (" << w[1] << ", " << w[2] << ")";
        if (times > 1) out_ << " x" << times;
        if (last_click_.result.handled)
            out_ << ": rectangle " << last_click_.result.rectangle << ", handler returned "
                 << last_click_.result.returned << "\n";
        else
            out_ << ": no rectangle takes it\n";
    } else if (command == "tooltip") {
        expect_count(w, 3, 3, n, "tooltip X Y");
        std::optional<std::string> text =
            require_panel(line).tooltip(parse_coordinate(w[1], n), parse_coordinate(w[2], n));
        out_ << "tooltip (" << w[1] << ", " << w[2] << "): " << (text ? in_quotes(*text) : "none") << "\n";
    } else if (command == "show") {
        expect_count(w, 1, 2, n, "show [text|json|brief]");
        const std::string form = w.size() == 2 ? w[1] : "text";
        // Brief is printed by print_brief() and not from this state, so that it also reaches
        // on_brief_line; the text and json forms don't.
        GaugeState state = require_panel(line).state();
        if (form == "text") out_ << to_text(state);
        else if (form == "json") out_ << to_json(state) << "\n";
        else if (form == "brief") print_brief(*panel_);
        else throw LineError(n, "show: unknown form \"" + form + "\" (text, json or brief)");
    } else if (command == "trace") {
        expect_count(w, 2, 2, n, "trace on|off");
        if (w[1] != "on" && w[1] != "off") throw LineError(n, "usage: trace on|off");
        // Stays as set through later loads, until the next trace command.
        trace_ = w[1] == "on";
    } else if (command == "picture") {
        expect_count(w, 2, 4, n, "picture FILE [SCALE] [nearest|smooth]");
        // Only the number of words is checked here; the file, scale and filter go on as text, and
        // the text that comes back is printed.
        out_ << render::take_picture(require_panel(line), std::vector<std::string>(w.begin() + 1, w.end())) << "\n";
    } else if (command == "echo") {
        // Words are joined by single blanks, so longer gaps survive only inside quotes.
        for (std::size_t k = 1; k < w.size(); ++k) out_ << (k > 1 ? " " : "") << w[k];
        out_ << "\n";
    } else if (command == "expect") {
        expect(line);
    } else {
        throw LineError(n, "unknown command \"" + command + "\" (panel-host --help lists the commands)");
    }
}

// Counts the result and returns either way; a failed check never throws, so the rest of the script
// still runs.
void ScriptRunner::check(const Line& line, bool passed, const std::string& what) {
    if (passed) {
        ++outcome_.passed;
        return;
    }
    ++outcome_.failed;
    errors_ << file_name_ << ":" << line.number << ": check failed: " << what << "\n";
}

void ScriptRunner::expect(const Line& line) {
    const std::vector<std::string>& w = line.words;
    const unsigned n = line.number;
    if (w.size() < 2) throw LineError(n, "usage: expect element|tooltip|clicked|key-events|key-event|fault ...");
    const std::string& what = w[1];
    // Handled before a panel is asked for, since it reads only pending_faults_.
    if (what == "fault") {
        expect_count(w, 3, 3, n, "expect fault TEXT");
        bool found = false;
        for (auto it = pending_faults_.begin(); it != pending_faults_.end(); ++it) {
            if (it->find(w[2]) != std::string::npos) {
                // Takes away one fault, the oldest whose text contains the wanted words, so two
                // faults need two expect fault lines. The loop must end here because erasing makes
                // the iterator invalid.
                pending_faults_.erase(it);
                found = true;
                break;
            }
        }
        // When nothing matches, the faults stay in the list; the check fails and the next ordinary
        // command stops the script as well.
        check(line, found, "no module fault naming " + in_quotes(w[2]));
        return;
    }
    Panel& panel = require_panel(line);
    if (what == "element") {
        expect_element(line);
    } else if (what == "tooltip") {
        expect_count(w, 5, 5, n, "expect tooltip X Y TEXT|none");
        std::optional<std::string> text = panel.tooltip(parse_coordinate(w[2], n), parse_coordinate(w[3], n));
        collect_faults(n);
        // Quotes are gone by this point, so none in quotes also means that no tooltip is wanted.
        const bool want_none = w[4] == "none";
        const bool passed = want_none ? !text : (text && *text == w[4]);
        check(line, passed,
              "tooltip at (" + w[2] + ", " + w[3] + ") is " + (text ? in_quotes(*text) : "none") + ", expected " +
                  (want_none ? "none" : in_quotes(w[4])));
    } else if (what == "clicked") {
        expect_count(w, 3, 5, n, "expect clicked RECTANGLE|none [returned VALUE]");
        // An error and not a failed check, because without a click there is nothing to compare.
        if (!last_click_.done) throw LineError(n, "expect clicked: no click yet");
        const ClickResult& click = last_click_.result;
        std::string actual = click.handled ? "rectangle " + std::to_string(click.rectangle) : "none";
        if (w[2] == "none") {
            check(line, !click.handled, "the last click went to " + actual + ", expected none");
            return;
        }
        const auto rectangle = parse_integer(w[2], n, "the rectangle number", 1, 4096);
        bool passed = click.handled && click.rectangle == rectangle;
        std::string expected = "rectangle " + w[2];
        if (w.size() == 5) {
            if (w[3] != "returned") throw LineError(n, "usage: expect clicked RECTANGLE|none [returned VALUE]");
            // The range covers signed and unsigned spellings of one word: -1 and 4294967295 both
            // become 0xFFFFFFFF in the cast. The value of a key event below is read the same way.
            const auto value = parse_integer(w[4], n, "the returned value", -0x80000000LL, 0xFFFFFFFFLL);
            passed = passed && click.returned == static_cast<Word>(value);
            actual += " returning " + std::to_string(click.returned);
            expected += " returning " + w[4];
        }
        check(line, passed, "the last click went to " + actual + ", expected " + expected);
    } else if (what == "key-events") {
        expect_count(w, 3, 3, n, "expect key-events COUNT");
        const auto count = parse_integer(w[2], n, "the count", 0, 1000000000);
        check(line, panel.key_events().size() == static_cast<std::size_t>(count),
              std::to_string(panel.key_events().size()) + " key events sent, expected " + w[2]);
    } else if (what == "key-event") {
        expect_count(w, 5, 5, n, "expect key-event INDEX EVENT VALUE");
        const auto index = parse_integer(w[2], n, "the key event index", 1, 1000000000);
        const auto event = static_cast<Word>(parse_integer(w[3], n, "the event id", 0, 0xFFFFFFFFLL));
        const auto value = static_cast<Word>(parse_integer(w[4], n, "the event value", -0x80000000LL, 0xFFFFFFFFLL));
        const auto& events = panel.key_events();
        // Too few events is a failed check, so the script goes on; it must come before the list is
        // read at that index.
        if (static_cast<std::size_t>(index) > events.size()) {
            check(line, false, "key event " + w[2] + " expected, but only " + std::to_string(events.size()) + " sent");
            return;
        }
        // Scripts count from 1, so index 1 reads events[0].
        const KeyEvent& sent = events[static_cast<std::size_t>(index - 1)];
        check(line, sent.event_id == event && sent.value == value,
              "key event " + w[2] + " is " + std::to_string(sent.event_id) + " value " + std::to_string(sent.value) +
                  ", expected " + w[3] + " value " + w[4]);
    } else {
        throw LineError(n, "expect: unknown check \"" + what + "\"");
    }
}

// Picks the element, reads the tolerance if there is one, then finds the field by name and hands
// its value to number_check or text_check. A field the element doesn't have fails the check, while
// an unknown field name stops the script.
void ScriptRunner::expect_element(const Line& line) {
    const std::vector<std::string>& w = line.words;
    const unsigned n = line.number;
    if (w.size() != 5 && w.size() != 6)
        throw LineError(n, "usage: expect element NUMBER FIELD VALUE [~TOLERANCE]");
    GaugeState state = require_panel(line).state();
    // The upper limit is the gauge's own number of elements, so a number beyond it is an error in
    // the line and not a failed check.
    const auto number = parse_integer(w[2], n, "the element number", 1, static_cast<long long>(state.elements.size()));
    const ElementState& element = state.elements[static_cast<std::size_t>(number - 1)];
    const std::string& field = w[3];
    const std::string& expected = w[4];
    double tolerance = 0.0;
    if (w.size() == 6) {
        // A lone ~ is refused here, before its empty rest reaches parse_number().
        if (w[5].size() < 2 || w[5][0] != '~') throw LineError(n, "a tolerance is written ~VALUE, e.g. ~0.001");
        tolerance = parse_number(w[5].substr(1), n, "the tolerance");
    }
    const std::string subject = "element " + w[2] + " " + field;

    // The expected word is read first, so one that is no number stops the script even if the field
    // is not set. A field that isn't set fails against any number, nan included.
    auto number_check = [&](std::optional<double> actual) {
        const double want = parse_number(expected, n, "the expected value");
        check(line, actual && same_number(*actual, want, tolerance),
              subject + " is " + (actual ? format_number(*actual) : "not set") + ", expected " + expected);
    };
    // Texts must match exactly, capitals and blanks included; the tolerance plays no part.
    auto text_check = [&](const std::optional<std::string>& actual) {
        check(line, actual && *actual == expected,
              subject + " is " + (actual ? in_quotes(*actual) : "not set") + ", expected " + in_quotes(expected));
    };

    if (field == "kind") text_check(std::string(kind_name(element.kind)));
    else if (field == "bitmap") number_check(element.bitmap_id);
    else if (field == "x") number_check(element.x);
    else if (field == "y") number_check(element.y);
    else if (field == "flags") number_check(element.image_flags);
    else if (field == "hidden") {
        // Any other word is an error, since it would otherwise pass silently as no.
        if (expected != "yes" && expected != "no") throw LineError(n, "hidden is checked against yes or no");
        check(line, element.hidden == (expected == "yes"),
              subject + " is " + (element.hidden ? "yes" : "no") + ", expected " + expected);
    } else if (field == "value") number_check(element.result);
    else if (field == "angle") number_check(element.needle_angle);
    else if (field == "rotation") number_check(element.sprite_rotation);
    else if (field == "dx") number_check(element.sprite_x);
    else if (field == "dy") number_check(element.sprite_y);
    else if (field == "icon") number_check(element.icon_index ? std::optional<double>(*element.icon_index) : std::nullopt);
    else if (field == "shown-bitmap") number_check(element.shown_bitmap);
    else if (field == "text") text_check(element.text);
    else if (field == "foreground") number_check(element.foreground);
    else if (field == "background") number_check(element.background);
    else if (field == "highlight") number_check(element.highlight);
    else if (field == "font") text_check(element.font);
    else if (field == "weight") number_check(element.font_weight);
    else if (field == "width") number_check(element.width);
    else if (field == "height") number_check(element.height);
    else if (field == "var1" || field == "var2" || field == "var3") {
        // The digit in the name becomes an index from 0, so var3 reads sources[2]. An element with
        // only two sources then reports var3 as not set instead of reading past the end.
        const std::size_t source = static_cast<std::size_t>(field[3] - '1');
        number_check(source < element.sources.size() ? std::optional<double>(element.sources[source].value)
                                                      : std::nullopt);
    } else {
        throw LineError(n, "expect element: unknown field \"" + field + "\"");
    }
}

}  // namespace host

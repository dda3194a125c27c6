// Panel scripts: line commands that load a gauge, feed it simulation
// variables, run updates on the simulated clock, click, ask for tooltips,
// answer modal windows, print the gauge's state and check it. The commands
// are the table of command_table.h; this runner reads a script into lines and
// table blocks, puts in variables, runs each line's command and keeps what
// the checks found.
//
// A table of cases is one block run once per row:
//     table speed text
//       2.5   "  3Kt"
//       998.5 "999Kt"
//     do
//       set 343 $speed
//       update
//       expect element 3 text $text
//     end
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/modal_windows.h"
#include "host/panel.h"
#include "host/script/command_table.h"
#include "host/script/live_stage.h"

namespace host::script {

struct ScriptOptions {
    std::vector<std::string> module_path;  // folders `load` searches
    unsigned updates_per_second = 18;
    // Called after each brief state line (show brief, trace), with the gauge
    // as that line describes it: panel-host --pictures takes a picture there.
    std::function<void(const Panel&)> on_brief_line;
    // Called just before a gauge goes (a second load, the end of the script):
    // what keeps the panel's address must let it go.
    std::function<void(const Panel&)> on_panel_end;
    // At the end of the script the gauge is killed and unloaded, and what its
    // kill does is reported; with this set it stays installed instead, for
    // the caller to look at (panel()), and goes with the runner.
    bool keep_gauge = false;
    // Play on a live stage: the stage's gauges, paced by its ticks; the
    // simulated machine is the stage's and is not reset. Not owned.
    LiveStage* stage = nullptr;
};

// One check as it was made, for reports such as JUnit XML.
struct CheckRecord {
    unsigned line = 0;
    unsigned row = 0;
    std::string command;  // the line's words
    bool passed = false;
    std::string message;  // why it failed
};

struct ScriptOutcome {
    unsigned passed = 0;  // checks
    unsigned failed = 0;
    bool error = false;    // a bad command, a module fault or a missing modal answer stopped the script
    std::string error_message;
    bool skipped = false;  // it needs what this build does not have
    std::string skip_reason;
    bool interrupted = false;  // its live stage ended it before its end
    std::string error_text;    // error_message without the place it names
    std::vector<CheckRecord> checks;
};

struct LastClick {
    bool done = false;
    ClickResult result;
};

class ScriptRunner {
public:
    ScriptRunner(std::ostream& out, std::ostream& errors, ScriptOptions options);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Runs the lines of `text`; `file_name` names them in messages and its
    // folder is searched for modules first.
    ScriptOutcome run(const std::string& text, const std::string& file_name);

    Panel* panel() { return panel_; }

    // -- for the commands
    std::ostream& out() { return out_; }
    ScriptOptions& options() { return options_; }
    const std::string& script_folder() const { return script_folder_; }
    Panel& require_panel(const Invocation& at);
    // Ends the gauge loaded before (its kill faults reported at `line`), then
    // loads the module `name` names.
    void load_panel(const std::string& name, const Invocation& at);
    // Stops the gauge and unloads it; faults of its kill are reported at `line`.
    void end_panel(unsigned line);
    // Runs updates until `count` are done or a fault is pending; `after_each`
    // runs after every update.
    void run_updates(unsigned count, unsigned line, const std::function<void()>& after_each = {});
    void check(const Invocation& at, bool passed, const std::string& what);
    // Takes the panel's new faults and notes, to be reported at `line`.
    void collect_faults(unsigned line);
    bool fault_pending() const { return !pending_faults_.empty(); }
    // Removes a pending fault naming `text`; false when there is none.
    bool take_fault(const std::string& text);
    void print_brief();
    LastClick& last_click() { return last_click_; }
    void set_trace(bool on) { trace_ = on; }
    ModalWindows& modal() { return *modal_; }
    // The modal windows opened since the script began, in order.
    std::vector<ModalRecord> modals_shown() const;
    bool live() const { return options_.stage != nullptr; }

private:
    struct Table;
    struct Step;

    std::vector<Step> parse(const std::string& text);
    void prescan(const std::vector<Step>& steps);
    void run_line(const Line& line);
    // An error stopped the script at `where`: the outcome and the error stream say so.
    void stopped_by(const std::string& where, const std::string& what);
    Line substitute(const Line& line, const std::vector<std::string>& names,
                    const std::vector<std::string>& values) const;
    std::string resolve_module(const std::string& name, const Invocation& at) const;

    std::ostream& out_;
    std::ostream& errors_;
    ScriptOptions options_;
    const CommandTable& commands_;
    std::unique_ptr<ModalWindows> modal_;
    std::unique_ptr<Panel> owned_panel_;
    Panel* panel_ = nullptr;  // owned_panel_, or the live stage's gauge
    std::size_t modals_before_ = 0;  // windows a live stage had shown before the script
    std::string file_name_;
    std::string script_folder_;
    mutable std::optional<std::string> script_folder_windows_;  // $SCRIPT_DIR, made when first asked for
    bool trace_ = false;
    LastClick last_click_;
    std::vector<std::string> pending_faults_;
    unsigned pending_faults_line_ = 0;
    unsigned pending_faults_row_ = 0;
    unsigned current_row_ = 0;
    ScriptOutcome outcome_;
};

// The command reference printed by `panel-host --help`.
std::string script_help();

}  // namespace host::script

namespace host {
using script::ScriptOptions;
using script::ScriptOutcome;
using script::ScriptRunner;
}  // namespace host

// Panel scripts: line commands that load a gauge, feed it simulation
// variables, run updates on the simulated clock, click, ask for tooltips,
// print the gauge's state and check it. The commands are listed in
// script_help().
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "host/panel.h"

namespace host {

struct ScriptOptions {
    std::vector<std::string> module_path;  // folders `load` searches
    unsigned updates_per_second = 18;
    // Called after each brief state line (show brief, trace), with the gauge
    // as that line describes it: panel-host --pictures takes a picture there.
    std::function<void(const Panel&)> on_brief_line;
};

struct ScriptOutcome {
    unsigned passed = 0;  // expectations
    unsigned failed = 0;
    bool error = false;   // a bad command or a module fault stopped the script
};

class ScriptRunner {
public:
    ScriptRunner(std::ostream& out, std::ostream& errors, ScriptOptions options);
    ~ScriptRunner();

    // Runs the lines of `text`; `file_name` names them in messages and its
    // folder is searched for modules first.
    ScriptOutcome run(const std::string& text, const std::string& file_name);

    Panel* panel() { return panel_.get(); }

private:
    struct Line {
        unsigned number = 0;
        std::vector<std::string> words;
    };
    struct LastClick {
        bool done = false;
        ClickResult result;
    };

    void execute(const Line& line);
    void expect(const Line& line);
    void expect_element(const Line& line);
    void check(const Line& line, bool passed, const std::string& what);
    void collect_faults(unsigned line);
    void run_updates(unsigned count, const Line& line);
    void print_brief(const Panel& panel);
    Panel& require_panel(const Line& line);
    std::string resolve_module(const std::string& name, const Line& line) const;

    std::ostream& out_;
    std::ostream& errors_;
    ScriptOptions options_;
    std::unique_ptr<Panel> panel_;
    std::string file_name_;
    std::string script_folder_;
    bool trace_ = false;
    LastClick last_click_;
    std::vector<std::string> pending_faults_;
    unsigned pending_faults_line_ = 0;
    ScriptOutcome outcome_;
};

// The command reference printed by `panel-host --help`.
const char* script_help();

}  // namespace host

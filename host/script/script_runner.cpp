#include "host/script/script_runner.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "host/call_watchdog.h"
#include "host/host_error.h"
#include "host/machine_link.h"

namespace host::script {
namespace {

#if defined(_WIN32)
constexpr const char* module_extension = ".gau";
#else
constexpr const char* module_extension = ".so";
#endif

// Thrown when a script needs what this build lacks.
struct SkipScript {
    std::string reason;
};

bool is_name(const std::string& word) {
    if (word.empty() || !(std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_')) return false;
    for (char c : word)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        const bool quote = word.empty() || word.find_first_of(" \t#\"") != std::string::npos;
        text += (text.empty() ? "" : " ") + (quote ? in_quotes(word) : word);
    }
    return text;
}

// The script's folder as the module would name it on Windows: on a drive as
// given, and a root-based path on Z:, the drive Wine (and the simulated
// machine) map onto the root of the host's file system.
std::string windows_folder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::string path = folder;
    std::error_code error;
    if (path.empty() || (path[0] != '/' && path[0] != '\\' && !fs::path(path).has_root_name())) {
        const fs::path absolute = fs::absolute(path.empty() ? fs::path(".") : fs::path(path), error);
        if (!error) path = absolute.lexically_normal().string();
    }
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    while (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

}  // namespace

struct ScriptRunner::Table {
    std::vector<std::string> names;
    std::vector<Line> rows;
    std::vector<Line> block;
};

struct ScriptRunner::Step {
    Line line;                     // a command, when there is no table
    std::shared_ptr<Table> table;  // or a table of cases
};

ScriptRunner::ScriptRunner(std::ostream& out, std::ostream& errors, ScriptOptions options)
    : out_(out), errors_(errors), options_(std::move(options)), commands_(script_commands()),
      modal_(make_modal_windows()) {}

ScriptRunner::~ScriptRunner() {
    if (owned_panel_ && options_.on_panel_end) options_.on_panel_end(*owned_panel_);
}

std::vector<ModalRecord> ScriptRunner::modals_shown() const {
    std::vector<ModalRecord> shown = modal_->shown();
    shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(std::min(modals_before_, shown.size())));
    return shown;
}

std::vector<ScriptRunner::Step> ScriptRunner::parse(const std::string& text) {
    std::vector<Line> lines;
    // A UTF-8 byte-order mark, as some editors write, is not part of the first line.
    const bool marked = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::istringstream input(marked ? text.substr(3) : text);
    std::string content;
    for (unsigned number = 1; std::getline(input, content); ++number) {
        Line line{number, 0, split_words(content, number)};
        if (!line.words.empty()) lines.push_back(std::move(line));
    }
    std::vector<Step> steps;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        const std::string& first = line.words[0];
        if (first == "do" || first == "end")
            throw LineError(line.number, "\"" + first + "\" without a table before it (table NAME...; rows; do; lines; end)");
        if (first != "table") {
            steps.push_back({line, nullptr});
            continue;
        }
        auto table = std::make_shared<Table>();
        table->names.assign(line.words.begin() + 1, line.words.end());
        if (table->names.empty()) throw LineError(line.number, "usage: table NAME... (then rows, do, lines, end)");
        for (std::size_t k = 0; k < table->names.size(); ++k) {
            const std::string& name = table->names[k];
            if (!is_name(name))
                throw LineError(line.number, "table: \"" + name + "\" is not a name (letters, digits and _)");
            for (std::size_t j = 0; j < k; ++j)
                if (table->names[j] == name) throw LineError(line.number, "table: the name " + name + " is there twice");
        }
        std::size_t k = n + 1;
        for (; k < lines.size() && lines[k].words[0] != "do"; ++k) {
            if (lines[k].words.size() != table->names.size())
                throw LineError(lines[k].number, "this row has " + std::to_string(lines[k].words.size()) +
                                                     " values for the table's " + std::to_string(table->names.size()) +
                                                     " names (" + joined(table->names) + ")");
            table->rows.push_back(lines[k]);
        }
        if (k == lines.size()) throw LineError(line.number, "the table has no \"do\" line after its rows");
        if (table->rows.empty()) throw LineError(line.number, "the table has no rows");
        if (lines[k].words.size() != 1) throw LineError(lines[k].number, "\"do\" stands alone on its line");
        for (++k; k < lines.size() && lines[k].words[0] != "end"; ++k) {
            if (lines[k].words[0] == "table" || lines[k].words[0] == "do")
                throw LineError(lines[k].number, "a table's block cannot hold \"" + lines[k].words[0] + "\"");
            table->block.push_back(lines[k]);
        }
        if (k == lines.size()) throw LineError(line.number, "the table's block has no \"end\" line");
        if (lines[k].words.size() != 1) throw LineError(lines[k].number, "\"end\" stands alone on its line");
        steps.push_back({line, std::move(table)});
        n = k;
    }
    // A script with nothing to run is a mistake (a wrong file, an empty
    // input), not a pass.
    if (steps.empty()) throw LineError(0, "the script has no commands");
    return steps;
}

// Before any line runs: a script that uses a command only the Linux build
// serves is skipped in the Windows build, and one that uses a command of the
// simulated machine runs on it as a whole (in the Linux build every script
// does); any other runs against the real system. On a live stage the
// machine is the stage's.
void ScriptRunner::prescan(const std::vector<Step>& steps) {
    bool simulated = false;
    auto look = [&](const Line& line) {
        std::size_t name_words = 0;
        const Command* command = commands_.find(line.words, &name_words);
        if (command == nullptr) return;
#if defined(_WIN32)
        if (command->linux_only)
            throw SkipScript{"line " + std::to_string(line.number) + ": `" + command->name +
                             "` needs the Linux build"};
#endif
        simulated = simulated || command->simulated_machine;
    };
    for (const Step& step : steps) {
        if (!step.table) look(step.line);
        else
            for (const Line& line : step.table->block) look(line);
    }
    if (!live()) machine::use_simulated_machine(simulated);
}

Line ScriptRunner::substitute(const Line& line, const std::vector<std::string>& names,
                              const std::vector<std::string>& values) const {
    Line result{line.number, line.row, {}};
    for (const std::string& word : line.words) {
        if (word.find('$') == std::string::npos) {
            result.words.push_back(word);
            continue;
        }
        std::string out;
        for (std::size_t n = 0; n < word.size();) {
            if (word[n] != '$') {
                out += word[n++];
                continue;
            }
            if (n + 1 < word.size() && word[n + 1] == '$') {
                out += '$';
                n += 2;
                continue;
            }
            std::string name;
            std::size_t end = n + 1;
            if (end < word.size() && word[end] == '{') {
                const std::size_t close = word.find('}', end);
                if (close == std::string::npos) throw LineError(line.number, "unclosed ${ in \"" + word + "\"", line.row);
                name = word.substr(end + 1, close - end - 1);
                end = close + 1;
            } else {
                while (end < word.size() && (std::isalnum(static_cast<unsigned char>(word[end])) || word[end] == '_'))
                    ++end;
                name = word.substr(n + 1, end - n - 1);
            }
            bool found = false;
            for (std::size_t k = 0; k < names.size(); ++k) {
                if (names[k] == name) {
                    out += values[k];
                    found = true;
                    break;
                }
            }
            if (!found && name == "SCRIPT_DIR") {
                // Made at its first use: most scripts (and every line the
                // live bench runs) never name it, and it asks the system
                // for the current folder.
                if (!script_folder_windows_) script_folder_windows_ = windows_folder(script_folder_);
                out += *script_folder_windows_;
                found = true;
            }
            if (!found)
                throw LineError(line.number,
                                "unknown variable $" + name +
                                    (names.empty() ? std::string(" (outside a table only $SCRIPT_DIR is known)")
                                                   : " (the table names " + joined(names) + ")"),
                                line.row);
            n = end;
        }
        result.words.push_back(std::move(out));
    }
    return result;
}

ScriptOutcome ScriptRunner::run(const std::string& text, const std::string& file_name) {
    file_name_ = file_name;
    script_folder_ = std::filesystem::path(file_name).parent_path().string();
    // A script file named without a folder lies in the current one; -e text
    // and standard input have no folder.
    if (script_folder_.empty() && !file_name.empty() && file_name[0] != '-' && file_name[0] != '<') script_folder_ = ".";
    script_folder_windows_.reset();
    outcome_ = {};
    // On a live stage the machine and its gauges are the stage's: they go on
    // as they are, and the windows the script checks are those it opens.
    if (live()) {
        modals_before_ = modal_->shown().size();
        panel_ = options_.stage->bound_panel();
    } else {
        modals_before_ = 0;
        modal_->reset();
    }
    unsigned last_line = 0;
    auto location = [&](unsigned line, unsigned row) {
        if (line == 0) return file_name_;
        return file_name_ + ":" + std::to_string(line) + (row != 0 ? " (row " + std::to_string(row) + ")" : "");
    };
    try {
        if (!live()) commands_.script_started(*this);
        const std::vector<Step> steps = parse(text);
        prescan(steps);
        for (const Step& step : steps) {
            if (!step.table) {
                last_line = step.line.number;
                run_line(substitute(step.line, {}, {}));
                continue;
            }
            for (const Line& row : step.table->rows) {
                for (const Line& line : step.table->block) {
                    Line with_row = line;
                    with_row.row = row.number;
                    last_line = line.number;
                    run_line(substitute(with_row, step.table->names, row.words));
                }
            }
        }
        // The gauge ends with the script; what its kill does is reported too.
        if (!options_.keep_gauge) end_panel(last_line);
        if (!pending_faults_.empty())
            throw LineError(pending_faults_line_, "module fault: " + pending_faults_.front(), pending_faults_row_);
    } catch (const ScriptInterrupted&) {
        outcome_.interrupted = true;
        out_ << file_name_ << ": ended at line " << last_line << " before its end\n";
    } catch (const SkipScript& skip) {
        outcome_.skipped = true;
        outcome_.skip_reason = skip.reason;
        out_ << file_name_ << ": skipped: " << skip.reason << "\n";
    } catch (const LineError& error) {
        stopped_by(location(error.line, error.row), error.what());
    } catch (const std::exception& error) {
        stopped_by(location(last_line, current_row_), error.what());
    }
    try {
        if (owned_panel_ && !options_.keep_gauge) {
            if (options_.on_panel_end) options_.on_panel_end(*owned_panel_);
            owned_panel_.reset();
            panel_ = nullptr;
        }
        if (live()) panel_ = nullptr;
        else commands_.script_ended(*this);
    } catch (const std::exception& error) {
        stopped_by(file_name_, error.what());
    }
    pending_faults_.clear();
    return outcome_;
}

void ScriptRunner::stopped_by(const std::string& where, const std::string& what) {
    outcome_.error = true;
    outcome_.error_text = what;
    outcome_.error_message = where + ": " + what;
    errors_ << outcome_.error_message << "\n";
}

void ScriptRunner::run_line(const Line& line) {
    current_row_ = line.row;
    // A module call that hangs is reported at the line that made it.
    std::string where = file_name_ + ":" + std::to_string(line.number);
    if (line.row != 0) where += " (row " + std::to_string(line.row) + ")";
    CallWatchdog::instance().set_context(std::move(where));
    std::size_t name_words = 0;
    const Command* command = commands_.find(line.words, &name_words);
    if (command == nullptr) {
        if (line.words[0] == "expect")
            throw LineError(line.number,
                            line.words.size() < 2 ? "usage: expect CHECK ... (panel-host --help lists the checks)"
                                                  : "expect: unknown check \"" + line.words[1] + "\"",
                            line.row);
        throw LineError(line.number,
                        "unknown command \"" + line.words[0] + "\" (panel-host --help lists the commands)", line.row);
    }
    if (command->name != "expect fault" && !pending_faults_.empty())
        throw LineError(pending_faults_line_, "module fault: " + pending_faults_.front(), pending_faults_row_);
    const std::size_t count = line.words.size() - name_words;
    if (count < command->least || count > command->most)
        throw LineError(line.number, "usage: " + command->name + (command->usage.empty() ? "" : " " + command->usage),
                        line.row);
    if (!command->run)
        throw SkipScript{"line " + std::to_string(line.number) + ": `" + command->name + "` needs the Linux build"};
    if (live() && !command->not_live.empty()) {
        out_ << "line " << line.number << ": " << command->name << " is passed over here: " << command->not_live << "\n";
        return;
    }
    Invocation invocation{*this, line, std::span<const std::string>(line.words).subspan(name_words)};
    try {
        command->run(invocation);
    } catch (LineError& error) {
        if (error.row == 0 && error.line == line.number) error.row = line.row;
        throw;
    } catch (const SkipScript&) {
        throw;
    } catch (const HostError& error) {
        const std::string message = error.what();
        const std::string prefix = command->name + ":";
        throw LineError(line.number, message.rfind(prefix, 0) == 0 ? message : prefix + " " + message, line.row);
    }
    collect_faults(line.number);
    std::vector<std::string> modal_errors = modal_->take_errors();
    if (!modal_errors.empty()) {
        std::string message = modal_errors.front();
        for (std::size_t n = 1; n < modal_errors.size(); ++n) message += "; " + modal_errors[n];
        throw LineError(line.number, message + " (queue one with `answer` before the line that opens it)", line.row);
    }
}

void ScriptRunner::collect_faults(unsigned line) {
    if (!panel_) return;
    for (const std::string& note : panel_->take_notes()) out_ << "note: " << note << "\n";
    for (std::string& fault : panel_->take_faults()) {
        if (pending_faults_.empty()) {
            pending_faults_line_ = line;
            pending_faults_row_ = current_row_;
        }
        pending_faults_.push_back(std::move(fault));
    }
}

bool ScriptRunner::take_fault(const std::string& text) {
    for (auto it = pending_faults_.begin(); it != pending_faults_.end(); ++it) {
        if (it->find(text) != std::string::npos) {
            pending_faults_.erase(it);
            return true;
        }
    }
    return false;
}

Panel& ScriptRunner::require_panel(const Invocation& at) {
    if (!panel_) throw at.error(at.line.words[0] + ": no gauge is loaded yet (use load MODULE first)");
    return *panel_;
}

std::string ScriptRunner::resolve_module(const std::string& name, const Invocation& at) const {
    namespace fs = std::filesystem;
    fs::path given(name);
    std::vector<fs::path> candidates;
    const bool bare = !given.has_extension();
    fs::path file = bare ? fs::path(name + module_extension) : given;
    // A name with a folder in it ("./x", "build/x", an absolute path) is
    // taken as written; a plain name is looked for beside the script, then
    // in the module path, never in whatever the current folder happens to be.
    if (given.is_absolute() || given.has_parent_path()) {
        candidates.push_back(file);
    } else {
        if (!script_folder_.empty()) candidates.push_back(fs::path(script_folder_) / file);
        for (const std::string& folder : options_.module_path) candidates.push_back(fs::path(folder) / file);
        if (script_folder_.empty() && options_.module_path.empty()) candidates.push_back(file);
    }
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate.string();
    }
    std::string searched;
    for (const fs::path& candidate : candidates) searched += "\n  " + candidate.string();
    throw at.error("load: no module " + file.string() + " found; looked for:" + searched);
}

void ScriptRunner::load_panel(const std::string& name, const Invocation& at) {
    // A second load ends the gauge loaded before; a module loaded anew
    // starts from its load values.
    end_panel(at.number());
    if (live()) {
        try {
            panel_ = &options_.stage->load(name);
        } catch (const HostError& error) {
            throw at.error(std::string("load: ") + error.what());
        }
        modal_->attach(panel_->module().handle());
        out_ << "loaded gauge \"" << panel_->model().name << "\" afresh on the live bench\n";
        return;
    }
    PanelOptions options;
    options.updates_per_second = options_.updates_per_second;
    const std::string path = resolve_module(name, at);
    try {
        owned_panel_ = std::make_unique<Panel>(path, options);
        panel_ = owned_panel_.get();
    } catch (const HostError& error) {
        throw at.error(std::string("load: ") + error.what());
    }
    modal_->attach(panel_->module().handle());
    out_ << "loaded gauge \"" << panel_->model().name << "\" (version " << panel_->model().version << ", "
         << panel_->model().elements.size() << " elements) from " << panel_->module().path() << "\n";
}

void ScriptRunner::end_panel(unsigned line) {
    if (!panel_) return;
    // A live stage's gauge goes on after the script; its own load ends it.
    if (!owned_panel_) {
        collect_faults(line);
        panel_ = nullptr;
        last_click_ = {};
        return;
    }
    if (panel_->started()) {
        panel_->stop();
        collect_faults(line);
    }
    if (options_.on_panel_end) options_.on_panel_end(*panel_);
    // The module's destructors run now, and what they do is reported too.
    owned_panel_->unload_module();
    collect_faults(line);
    owned_panel_.reset();
    panel_ = nullptr;
    last_click_ = {};
}

void ScriptRunner::run_updates(unsigned count, unsigned line, const std::function<void()>& after_each) {
    Panel& panel = *panel_;
    for (unsigned n = 0; n < count; ++n) {
        if (options_.stage) options_.stage->pace();
        panel.update();
        if (options_.stage) options_.stage->shown(panel);
        collect_faults(line);
        if (!pending_faults_.empty()) return;
        if (trace_) print_brief();
        if (after_each) {
            after_each();
            collect_faults(line);
            if (!pending_faults_.empty()) return;
        }
    }
}

void ScriptRunner::print_brief() {
    out_ << to_brief(panel_->state()) << "\n";
    if (options_.on_brief_line) options_.on_brief_line(*panel_);
}

void ScriptRunner::check(const Invocation& at, bool passed, const std::string& what) {
    outcome_.checks.push_back({at.line.number, at.line.row, joined(at.line.words), passed, passed ? "" : what});
    if (passed) {
        ++outcome_.passed;
        return;
    }
    ++outcome_.failed;
    errors_ << file_name_ << ":" << at.line.number << (at.line.row ? " (row " + std::to_string(at.line.row) + ")" : "")
            << ": check failed: " << what << "\n";
}

std::string script_help() { return script_commands().help(); }

}  // namespace host::script

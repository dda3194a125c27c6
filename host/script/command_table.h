// The script commands as one table: each command's name, the grammar of its
// arguments, its help and what runs it, written once. `panel-host --help` and
// the README's command table are made from it, and the runner checks each
// line's argument count against it.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "host/script/script_words.h"

namespace host::script {

class ScriptRunner;

// One line of a script as it runs: its words after variables were put in.
struct Line {
    unsigned number = 0;  // line in the script file
    unsigned row = 0;     // line of the table row it runs with, or 0
    std::vector<std::string> words;
};

// A command line as its command sees it.
struct Invocation {
    ScriptRunner& script;
    const Line& line;
    std::span<const std::string> args;  // the words after the command's name

    unsigned number() const { return line.number; }
    const std::string& arg(std::size_t n) const { return args[n]; }
    LineError error(const std::string& message) const { return LineError(line.number, message, line.row); }
};

enum class Section { panel, checks, modal, machine, pictures };

struct Command {
    static constexpr std::size_t any = std::numeric_limits<std::size_t>::max();

    Section section = Section::panel;
    std::string name;   // "click", or two words for a check: "expect element"
    std::string usage;  // the arguments: "X Y [EVENT] [times N]"
    std::string help;   // one or more lines
    std::size_t least = 0, most = 0;  // how many argument words it takes
    // Served by the simulated machine: in the Windows build a script that uses
    // it runs on the simulated machine, not against the real system.
    bool simulated_machine = false;
    // Served only by the Linux build: in the Windows build a script that uses
    // it is skipped, not run.
    bool linux_only = false;
    // Why the command is passed over when a script plays on a live stage
    // (the bench), which keeps what it names for itself; empty: it runs there
    // as anywhere.
    std::string not_live;
    std::function<void(Invocation&)> run;
};

class CommandTable {
public:
    void add(Command command);
    // Called when a script starts and when it has ended, whatever its outcome.
    void add_script_hooks(std::function<void(ScriptRunner&)> on_start, std::function<void(ScriptRunner&)> on_end);

    // The command a line's words name (a two-word name first); `name_words`
    // says how many of the words the name took. Null for none.
    const Command* find(const std::vector<std::string>& words, std::size_t* name_words) const;
    const std::vector<Command>& commands() const { return commands_; }
    void script_started(ScriptRunner& runner) const;
    void script_ended(ScriptRunner& runner) const;

    // The reference `panel-host --help` prints.
    std::string help() const;
    // The command table of the README, in Markdown.
    std::string markdown() const;

private:
    std::vector<Command> commands_;
    std::vector<std::function<void(ScriptRunner&)>> on_start_, on_end_;
};

// Every command of this build: the script layer's own, then those of the
// registrations added from outside it, made once, when first asked for.
const CommandTable& script_commands();

// A part outside the script layer (the renderer's `picture`) adds its
// commands through a registration, called when the table is made. It must be
// added before the table is first used: after that it throws std::logic_error.
using CommandRegistration = void (*)(CommandTable& table);
void add_command_registration(CommandRegistration registration);

// The script layer's own registration, one function per part.
void add_panel_commands(CommandTable& table);
void add_check_commands(CommandTable& table);
void add_modal_commands(CommandTable& table);
void add_machine_commands(CommandTable& table);
void add_device_commands(CommandTable& table);
void add_media_commands(CommandTable& table);

}  // namespace host::script

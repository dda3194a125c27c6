#include "host/script/command_table.h"

#include <sstream>
#include <stdexcept>

namespace host::script {
namespace {

const char* section_title(Section section) {
    switch (section) {
        case Section::panel: return "Gauge";
        case Section::checks: return "Checks (a failed check is reported and the script goes on; it then exits 1)";
        case Section::modal: return "Message boxes and the open-file dialog (answered in the order queued)";
        case Section::machine: return "The simulated machine (a script using them runs on it in both builds)";
        case Section::pictures: return "Pictures (Linux build)";
    }
    return "";
}

std::string synopsis(const Command& command) {
    return command.usage.empty() ? command.name : command.name + " " + command.usage;
}

std::vector<std::string> help_lines(const std::string& help) {
    std::vector<std::string> lines;
    std::istringstream in(help);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The registrations from outside the script layer, and whether the table
// has been made from them (after which none may be added).
struct Registrations {
    std::vector<CommandRegistration> added;
    bool used = false;
};

Registrations& registrations() {
    static Registrations list;
    return list;
}

}  // namespace

void CommandTable::add(Command command) {
    for (const Command& known : commands_)
        if (known.name == command.name) throw std::logic_error("script command \"" + command.name + "\" added twice");
    commands_.push_back(std::move(command));
}

void CommandTable::add_script_hooks(std::function<void(ScriptRunner&)> on_start,
                                    std::function<void(ScriptRunner&)> on_end) {
    if (on_start) on_start_.push_back(std::move(on_start));
    if (on_end) on_end_.push_back(std::move(on_end));
}

const Command* CommandTable::find(const std::vector<std::string>& words, std::size_t* name_words) const {
    if (words.empty()) return nullptr;
    if (words.size() >= 2) {
        const std::string two = words[0] + " " + words[1];
        for (const Command& command : commands_) {
            if (command.name == two) {
                *name_words = 2;
                return &command;
            }
        }
    }
    for (const Command& command : commands_) {
        if (command.name == words[0]) {
            *name_words = 1;
            return &command;
        }
    }
    return nullptr;
}

void CommandTable::script_started(ScriptRunner& runner) const {
    for (const auto& hook : on_start_) hook(runner);
}

void CommandTable::script_ended(ScriptRunner& runner) const {
    for (const auto& hook : on_end_) hook(runner);
}

std::string CommandTable::help() const {
    std::ostringstream out;
    out << "Script commands (one a line; # starts a comment; \"quotes\" keep blanks; $NAME is a\n"
           "table value or SCRIPT_DIR, the script's folder as a Windows path; $$ is a $).\n"
           "A table of cases runs its block once per row, with the row's values as $NAME:\n"
           "  table NAME...    then one row of values a line, then\n"
           "  do               then the block's lines, then\n"
           "  end\n";
    constexpr std::size_t column = 30;
    for (Section section : {Section::panel, Section::checks, Section::modal, Section::machine, Section::pictures}) {
        bool titled = false;
        for (const Command& command : commands_) {
            if (command.section != section) continue;
            if (!titled) {
                out << section_title(section) << ":\n";
                titled = true;
            }
            const std::string head = "  " + synopsis(command);
            std::vector<std::string> lines = help_lines(command.help);
            if (command.linux_only && section != Section::machine && section != Section::pictures && !lines.empty())
                lines.back() += " (Linux build)";
            if (!command.not_live.empty() && !lines.empty()) lines.back() += "; passed over on the live bench";
            std::size_t first = 0;
            if (head.size() + 1 < column && !lines.empty()) {
                out << head << std::string(column - head.size(), ' ') << lines[0] << "\n";
                first = 1;
            } else {
                out << head << "\n";
            }
            for (std::size_t n = first; n < lines.size(); ++n) out << std::string(column, ' ') << lines[n] << "\n";
        }
    }
    out << "A module fault not expected with `expect fault`, a modal window with no answer\n"
           "queued, or a bad command stops the script (exit 2).\n";
    return out.str();
}

std::string CommandTable::markdown() const {
    auto escape = [](const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '|') out += "\\|";
            else out += c;
        }
        return out;
    };
    std::ostringstream out;
    out << "| command | does |\n|---|---|\n";
    for (Section section : {Section::panel, Section::checks, Section::modal, Section::machine, Section::pictures}) {
        for (const Command& command : commands_) {
            if (command.section != section) continue;
            std::string help;
            for (const std::string& line : help_lines(command.help)) help += (help.empty() ? "" : " ") + line;
            if (command.linux_only && section != Section::machine && section != Section::pictures)
                help += " (Linux build)";
            if (!command.not_live.empty()) help += "; passed over on the live bench";
            out << "| `" << escape(synopsis(command)) << "` | " << escape(help) << " |\n";
        }
    }
    return out.str();
}

const CommandTable& script_commands() {
    static const CommandTable table = [] {
        CommandTable built;
        add_panel_commands(built);
        add_check_commands(built);
        add_modal_commands(built);
        add_machine_commands(built);
        add_device_commands(built);
        add_media_commands(built);
        registrations().used = true;
        for (CommandRegistration registration : registrations().added) registration(built);
        return built;
    }();
    return table;
}

void add_command_registration(CommandRegistration registration) {
    if (registrations().used)
        throw std::logic_error("a script command registration came after the command table was first used");
    registrations().added.push_back(registration);
}

}  // namespace host::script

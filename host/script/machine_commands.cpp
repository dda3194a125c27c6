// Commands of the simulated machine: its drives and files, the journal of
// the calls modules made, the fault plan and the clock. Host paths are
// UTF-8, as the machine speaks them.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "host/script/command_table.h"
#include "host/script/simulated_commands.h"
#include "host/script/script_runner.h"

#include <cstdlib>
#include <random>
#include <system_error>

#include "platform/sim/machine/machine.h"

namespace host::script {

namespace {

// Error and result codes a script may name instead of their numbers.
struct ResultCode {
    const char* name;
    long long value;
};
constexpr ResultCode result_codes[] = {
    {"ERROR_FILE_NOT_FOUND", 2},          {"ERROR_PATH_NOT_FOUND", 3},
    {"ERROR_ACCESS_DENIED", 5},           {"ERROR_INVALID_HANDLE", 6},
    {"ERROR_NOT_ENOUGH_MEMORY", 8},       {"ERROR_WRITE_PROTECT", 19},
    {"ERROR_SHARING_VIOLATION", 32},      {"ERROR_HANDLE_DISK_FULL", 39},
    {"ERROR_FILE_EXISTS", 80},            {"ERROR_DISK_FULL", 112},
    {"ERROR_INVALID_NAME", 123},          {"ERROR_DIR_NOT_EMPTY", 145},
    {"ERROR_ALREADY_EXISTS", 183},        {"ERROR_INVALID_WINDOW_HANDLE", 1400},
    {"MCIERR_INVALID_DEVICE_ID", 257},
    {"MCIERR_HARDWARE", 262},             {"MCIERR_INVALID_DEVICE_NAME", 263},
    {"MCIERR_OUT_OF_MEMORY", 264},        {"MCIERR_CANNOT_LOAD_DRIVER", 266},
    {"MCIERR_DEVICE_NOT_READY", 276},     {"E_NOINTERFACE", 0x80004002LL},
    {"E_POINTER", 0x80004003LL},          {"E_FAIL", 0x80004005LL},
    {"E_OUTOFMEMORY", 0x8007000ELL},      {"E_INVALIDARG", 0x80070057LL},
    {"REGDB_E_CLASSNOTREG", 0x80040154LL}, {"CO_E_NOTINITIALIZED", 0x800401F0LL},
    {"RPC_E_CHANGED_MODE", 0x80010106LL},  {"MCIERR_UNRECOGNIZED_COMMAND", 261},
    {"MCIERR_OUTOFRANGE", 282},            {"MCIERR_UNSUPPORTED_FUNCTION", 274},
    {"MMSYSERR_ERROR", 1},                 {"MMSYSERR_BADDEVICEID", 2},
    {"MMSYSERR_INVALHANDLE", 5},           {"MMSYSERR_NODRIVER", 6},
    {"MMSYSERR_NOMEM", 7},                 {"MMSYSERR_INVALPARAM", 11},
    {"MIXERR_INVALLINE", 1024},            {"MIXERR_INVALCONTROL", 1025},
    {"DSERR_INVALIDPARAM", 0x80070057LL},  {"DSERR_OUTOFMEMORY", 0x8007000ELL},
    {"DSERR_NODRIVER", 0x88780078LL},      {"DSERR_ALLOCATED", 0x8878000ALL},
    {"DSERR_BUFFERLOST", 0x88780096LL},
};


// The calls the modules made; the host's own calls (its message loop, module
// loading) are journalled too, but are not what a script asks about.
std::vector<winsim::JournalEntry> module_calls() {
    std::vector<winsim::JournalEntry> calls;
    for (winsim::JournalEntry& entry : machine().journal())
        if (!entry.caller.empty()) calls.push_back(std::move(entry));
    return calls;
}

// Folders made by `drive X: temporary`, removed when the script ends.
std::vector<std::filesystem::path>& temporary_folders() {
    static std::vector<std::filesystem::path> folders;
    return folders;
}

long long parse_code(const std::string& word, unsigned line) {
    for (const ResultCode& code : result_codes)
        if (word == code.name) return code.value;
    return parse_integer(word, line, "the error code (a number or a name such as ERROR_ACCESS_DENIED)",
                         -0x80000000LL, 0xFFFFFFFFLL);
}

bool glob_match(const char* pattern, const char* text) {
    for (; *pattern != '\0'; ++pattern, ++text) {
        if (*pattern == '*') {
            while (pattern[1] == '*') ++pattern;
            if (pattern[1] == '\0') return true;
            for (; *text != '\0'; ++text)
                if (glob_match(pattern + 1, text)) return true;
            return false;
        }
        if (*text == '\0') return false;
        if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) !=
                                   std::tolower(static_cast<unsigned char>(*text)))
            return false;
    }
    return *text == '\0';
}

char parse_drive(const Invocation& at, const std::string& word) {
    if ((word.size() == 2 && word[1] == ':') || word.size() == 1) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        if (letter >= 'A' && letter <= 'Z') return letter;
    }
    throw at.error("a drive is written as its letter and a colon, e.g. D:, found \"" + word + "\"");
}

std::filesystem::path script_relative(const Invocation& at, const std::string& path) {
    std::filesystem::path given(path);
    if (given.is_absolute() || at.script.script_folder().empty()) return given;
    return std::filesystem::path(at.script.script_folder()) / given;
}

// A host path of the machine (UTF-8) as the file system takes it, and back.
std::filesystem::path path_of(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

std::string text_of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path host_file(const Invocation& at, const std::string& windows_path) {
    std::string reason;
    std::optional<std::string> path = machine().host_path(windows_path, &reason);
    if (!path) throw at.error("\"" + windows_path + "\" is not on the simulated drives: " + reason);
    return path_of(*path);
}

// A new folder of its own in the host's temporary folder.
std::filesystem::path make_temporary_folder() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    if (error) return {};
#if defined(_WIN32)
    std::random_device random;
    for (int tries = 0; tries < 100; ++tries) {
        const fs::path folder = temp / ("panel-host-drive-" + std::to_string(random()));
        if (fs::create_directory(folder, error)) return folder;
        if (error) return {};
    }
    return {};
#else
    std::string pattern = (temp / "panel-host-drive-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
#endif
}

std::vector<std::string> file_lines(const std::filesystem::path& host_path) {
    std::ifstream file(host_path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    std::vector<std::string> lines;
    std::string content = text.str();
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

void drive(Invocation& at) {
    namespace fs = std::filesystem;
    const char letter = parse_drive(at, at.arg(0));
    fs::path folder;
    if (at.arg(1) == "temporary") {
        folder = make_temporary_folder();
        if (folder.empty()) throw at.error("drive: cannot make a temporary folder");
        temporary_folders().push_back(folder);
    } else {
        folder = script_relative(at, at.arg(1));
    }
    std::string reason;
    if (!machine().map_drive(letter, text_of(folder), &reason))
        throw at.error("drive: cannot map " + std::string(1, letter) + ": onto " + folder.string() + ": " + reason);
}

void module_file_name(Invocation& at) {
    Panel& panel = at.script.require_panel(at);
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(panel.module().path(), error).lexically_normal();
    machine().set_module_file_name(text_of(path), at.arg(0));
}

void file_write(Invocation& at) {
    const std::filesystem::path path = host_file(at, at.arg(0));
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    for (std::size_t n = 1; n < at.args.size(); ++n) file << at.arg(n) << "\r\n";
    if (!file) throw at.error("file write: cannot write " + path.string());
}

void file_copy(Invocation& at) {
    const std::filesystem::path source = script_relative(at, at.arg(0));
    const std::filesystem::path target = host_file(at, at.arg(1));
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error);
    if (error) throw at.error("file copy: " + source.string() + " to " + target.string() + ": " + error.message());
}

void file_show(Invocation& at) {
    const std::filesystem::path path = host_file(at, at.arg(0));
    if (!std::filesystem::is_regular_file(path)) {
        at.script.out() << at.arg(0) << ": no such file\n";
        return;
    }
    at.script.out() << at.arg(0) << ":\n";
    for (const std::string& line : file_lines(path)) at.script.out() << "  " << line << "\n";
}

void expect_file(Invocation& at) {
    const std::filesystem::path path = host_file(at, at.arg(0));
    const bool exists = std::filesystem::is_regular_file(path);
    const std::string& form = at.arg(1);
    if (form == "absent" || form == "exists") {
        if (at.args.size() != 2) throw at.error("usage: expect file PATH absent|exists|lines LINE...");
        const bool want = form == "exists";
        at.script.check(at, exists == want,
                        at.arg(0) + (exists ? " exists" : " does not exist") + ", expected it " +
                            (want ? "to exist" : "not to"));
        return;
    }
    if (form != "lines") throw at.error("usage: expect file PATH absent|exists|lines LINE...");
    if (!exists) {
        at.script.check(at, false, at.arg(0) + " does not exist");
        return;
    }
    const std::vector<std::string> actual = file_lines(path);
    const std::vector<std::string> expected(at.args.begin() + 2, at.args.end());
    std::string difference;
    for (std::size_t n = 0; n < std::max(actual.size(), expected.size()) && difference.empty(); ++n) {
        if (n >= actual.size()) difference = "it has " + std::to_string(actual.size()) + " lines, expected " +
                                             std::to_string(expected.size());
        else if (n >= expected.size())
            difference = "it has " + std::to_string(actual.size()) + " lines, expected " +
                         std::to_string(expected.size()) + "; line " + std::to_string(n + 1) + " is " +
                         in_quotes(actual[n]);
        else if (actual[n] != expected[n])
            difference = "line " + std::to_string(n + 1) + " is " + in_quotes(actual[n]) + ", expected " +
                         in_quotes(expected[n]);
    }
    at.script.check(at, difference.empty(), at.arg(0) + ": " + difference);
}

void journal(Invocation& at) {
    const std::string pattern = at.args.empty() ? "*" : at.arg(0);
    unsigned shown = 0;
    for (const winsim::JournalEntry& entry : module_calls()) {
        if (!glob_match(pattern.c_str(), entry.function.c_str())) continue;
        at.script.out() << "  " << entry.sequence << " " << winsim::describe(entry) << "\n";
        ++shown;
    }
    at.script.out() << shown << " calls" << (at.args.empty() ? "" : " of " + pattern) << "\n";
}

void expect_journal(Invocation& at) {
    const std::vector<winsim::JournalEntry> entries = module_calls();
    std::size_t next = 0;
    for (std::size_t n = 0; n < at.args.size(); ++n) {
        const std::string& pattern = at.arg(n);
        bool found = false;
        for (; next < entries.size() && !found; ++next)
            found = glob_match(pattern.c_str(), winsim::describe(entries[next]).c_str());
        if (!found) {
            std::string last;
            for (const auto& entry : entries) last = winsim::describe(entry);
            at.script.check(at, false,
                            "no call matching " + in_quotes(pattern) +
                                (n > 0 ? " after the one matching " + in_quotes(at.arg(n - 1)) : std::string()) +
                                " in the " + std::to_string(entries.size()) + " calls of the journal" +
                                (last.empty() ? std::string() : " (the last: " + last + ")"));
            return;
        }
    }
    at.script.check(at, true, "");
}

void expect_calls(Invocation& at) {
    const auto count = parse_integer(at.arg(1), at.number(), "the count", 0, 1000000000);
    long long found = 0;
    for (const winsim::JournalEntry& entry : module_calls())
        if (glob_match(at.arg(0).c_str(), entry.function.c_str())) ++found;
    at.script.check(at, found == count,
                    std::to_string(found) + " calls of " + at.arg(0) + ", expected " + at.arg(1));
}

void fail(Invocation& at) {
    winsim::FaultRule rule;
    rule.function = at.arg(0);
    for (std::size_t n = 1; n < at.args.size(); n += 2) {
        const std::string& word = at.arg(n);
        if (n + 1 >= at.args.size()) throw at.error("fail: " + word + " needs a value");
        const std::string& value = at.arg(n + 1);
        if (word == "nth" || word == "from") {
            rule.nth = static_cast<std::uint64_t>(parse_integer(value, at.number(), "the call number", 1, 1000000000));
            rule.from_then_on = word == "from";
        } else if (word == "when") {
            rule.argument_pattern = value;
        } else if (word == "error") {
            rule.error = parse_code(value, at.number());
        } else {
            throw at.error("fail: expected nth, from, when or error, found \"" + word + "\"");
        }
    }
    machine().plan_fault(rule);
}

}  // namespace

void add_machine_commands(CommandTable& table) {
    auto add = [&](Command command) { add_simulated(table, std::move(command)); };
    add({.name = "drive",
         .usage = "LETTER: FOLDER|temporary",
         .help = "map a drive of the simulated machine onto a folder (beside the script\n"
                 "when relative) or onto a new temporary folder removed at the end; Z: is the\n"
                 "host's root unless mapped",
         .least = 2,
         .most = 2,
         .run = drive});
    add({.name = "module-file-name",
         .usage = "PATH",
         .help = "the Windows path GetModuleFileNameA gives the loaded module, e.g.\n"
                 "D:\\Sim\\Gauges\\Radio.gau (its host path on Z: otherwise)",
         .least = 1,
         .most = 1,
         .run = module_file_name});
    add({.name = "file write",
         .usage = "PATH [LINE...]",
         .help = "write a file on the simulated drives, each LINE ended by CR LF (folders made)",
         .least = 1,
         .most = Command::any,
         .run = file_write});
    add({.name = "file copy",
         .usage = "SOURCE PATH",
         .help = "copy a host file (beside the script when relative) onto the simulated drives",
         .least = 2,
         .most = 2,
         .run = file_copy});
    add({.name = "file show",
         .usage = "PATH",
         .help = "print a file of the simulated drives",
         .least = 1,
         .most = 1,
         .run = file_show});
    add({.name = "journal clear",
         .help = "forget the calls journalled so far",
         .run = [](Invocation&) { machine().clear_journal(); }});
    add({.name = "journal",
         .usage = "[FUNCTION]",
         .help = "print the calls the modules made into the simulated machine, in order;\n"
                 "FUNCTION may hold * and ?",
         .least = 0,
         .most = 1,
         .run = journal});
    add({.name = "fail clear",
         .help = "drop every planned fault",
         .run = [](Invocation&) { machine().clear_faults(); }});
    add({.name = "fail",
         .usage = "FUNCTION [nth N|from N] [when PATTERN] [error CODE]",
         .help = "plan a fault: the Nth call of FUNCTION from now (default the first), or\n"
                 "every call from the Nth, fails with CODE (a number or a name such as\n"
                 "ERROR_ACCESS_DENIED, E_FAIL, MCIERR_CANNOT_LOAD_DRIVER); with when, only\n"
                 "calls one of whose arguments matches PATTERN (* and ?) count",
         .least = 1,
         .most = 7,
         .run = fail});
    add({.name = "clock",
         .help = "print the simulated machine's clock, which every update moves one tick",
         .run = [](Invocation& at) {
             at.script.out() << "clock: " << machine().clock_ns() / 1000000 << " ms\n";
         }});
    add({.section = Section::checks,
         .name = "expect file",
         .usage = "PATH absent|exists|lines LINE...",
         .help = "check a file of the simulated drives: there or not, or its lines (CR LF or\n"
                 "LF ended)",
         .least = 2,
         .most = Command::any,
         .run = expect_file});
    add({.section = Section::checks,
         .name = "expect journal",
         .usage = "PATTERN...",
         .help = "the journal holds calls matching the patterns in this order, others\n"
                 "between; a pattern (* and ?) matches a call as `journal` prints it",
         .least = 1,
         .most = Command::any,
         .run = expect_journal});
    add({.section = Section::checks,
         .name = "expect calls",
         .usage = "FUNCTION COUNT",
         .help = "the journal holds COUNT calls of FUNCTION (* and ?)",
         .least = 2,
         .most = 2,
         .run = expect_calls});
    table.add_script_hooks([](ScriptRunner&) { machine().reset(); },
                           [](ScriptRunner&) {
                               machine().reset();
                               remove_temporary_folders();
                           });
}

void remove_temporary_folders() {
    for (const auto& folder : temporary_folders()) {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    temporary_folders().clear();
}

}  // namespace host::script

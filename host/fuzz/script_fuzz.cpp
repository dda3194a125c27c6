// Fuzz target: any text run as a script with no gauge loaded: the reader of
// lines, tables of cases and their blocks, variable substitution, and each
// command's argument check. A bad script must end as an error with a
// message, never a crash.
//
// Scripts that would reach outside the process (load a module, write a
// file, place files on a drive) are left out: their first words are not in
// the list below, and such inputs are not run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>

#include "host/script/script_runner.h"
#include "host/script/script_words.h"

namespace {

// Commands that act only inside the process, or that need a gauge and so
// stop at "no gauge is loaded".
const std::set<std::string> contained_commands = {
    "table", "do",   "end",     "echo", "rate",  "set",   "update", "run",    "ramp",   "click",
    "hold",  "send", "tooltip", "show", "trace", "start", "stop",   "expect", "answer", "modals",
    "clock", "fail", "journal",
};

bool contained(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    for (unsigned number = 1; std::getline(lines, line); ++number) {
        try {
            const std::vector<std::string> words = host::script::split_words(line, number);
            if (!words.empty() && contained_commands.count(words[0]) == 0) return false;
        } catch (const host::script::LineError&) {
            // the runner reports it
        }
    }
    return true;
}

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!contained(text)) return -1;  // not run, and not kept in the corpus
    NullBuffer nothing;
    std::ostream out(&nothing), errors(&nothing);
    host::ScriptRunner runner(out, errors, host::ScriptOptions{});
    const host::ScriptOutcome outcome = runner.run(text, "fuzz.phs");
    if (outcome.error && outcome.error_message.empty()) std::abort();
    return 0;
}

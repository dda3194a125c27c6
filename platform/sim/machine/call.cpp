#include "platform/sim/machine/call.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/sim/kernel32/module_registry.h"
#include "platform/sim/machine/ansi_text.h"
#include "platform/sim/machine/machine_state.h"

namespace winsim {
namespace arg {
namespace {

std::string quote(std::string_view utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

Arg null_text() { return {"NULL", "NULL"}; }

}  // namespace

Arg utf8(std::string_view text) { return {quote(text), std::string(text)}; }

Arg text(const char* ansi) {
    if (ansi == nullptr) return null_text();
    return utf8(ansi_to_utf8(ansi));
}

Arg text(const char* ansi, std::size_t most) {
    if (ansi == nullptr) return null_text();
    const void* end = std::memchr(ansi, '\0', most);
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - ansi) : most;
    return utf8(ansi_to_utf8(std::string_view(ansi, length)));
}

Arg wide(const char16_t* text, std::size_t most) {
    if (text == nullptr) return null_text();
    std::string out;
    for (std::size_t i = 0; i < most && text[i] != 0; ++i) {
        char32_t c = text[i];
        // A surrogate pair is one character.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < most && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        append_utf8(out, c);
    }
    return utf8(out);
}

Arg number(std::int64_t value) {
    std::string shown = std::to_string(value);
    return {shown, shown};
}

Arg hex(std::uint64_t value) {
    // Written by hand: snprintf was most of the cost of a journaled call.
    char digits[16];
    std::size_t count = 0;
    do {
        digits[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    std::string shown = "0x";
    while (count > 0) shown += digits[--count];
    return {shown, shown};
}

Arg handle(const void* value) {
    if (value == nullptr) return {"NULL", "NULL"};
    return hex(reinterpret_cast<std::uintptr_t>(value));
}

Arg resource(const char* name) {
    if (IS_INTRESOURCE(name)) return number(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(name)));
    return text(name);
}

Arg literal(std::string shown, std::string text) {
    if (text.empty()) text = shown;
    return {std::move(shown), std::move(text)};
}

}  // namespace arg

Call::Call(const char* function, std::initializer_list<Arg> arguments, Errors errors, const void* caller)
    : errors_(errors) {
    std::string caller_name = ModuleRegistry::instance().module_name_at(caller);
    bool ends_process = false;

    MachineLock machine;
    if (errors != Errors::none && !machine->faults.empty()) {
        std::vector<std::string> texts;
        texts.reserve(arguments.size());
        for (const Arg& argument : arguments) texts.push_back(argument.text);
        const FaultDecision decision = machine->faults.consult(function, texts);
        injected_ = decision.inject;
        planned_error_ = decision.error;
        ends_process = decision.inject && decision.action == FaultAction::end_process;
    }
    if (machine->journal.recording()) {
        JournalEntry entry;
        entry.function = function;
        entry.arguments.reserve(arguments.size());
        for (const Arg& argument : arguments) entry.arguments.push_back(argument.shown);
        entry.injected = injected_;
        entry.clock_ns = machine->clock_ns;
        entry.caller = std::move(caller_name);
        sequence_ = machine->journal.open(std::move(entry));
    }
    // The process is killed in this call: the journal keeps the call as one
    // that did not return, and nothing else runs.
    if (ends_process) ::_exit(static_cast<int>(planned_error_));
}

Call::~Call() {
    // A function that left without saying what it returned returns nothing.
    if (!finished_) finish({}, 0);
}

std::string Call::join(std::initializer_list<Arg> shown) {
    std::string text;
    for (const Arg& part : shown) {
        if (!text.empty()) text += ' ';
        text += part.shown;
    }
    return text;
}

void Call::report(std::int64_t error) const {
    switch (errors_) {
        case Errors::last_error: set_last_error(static_cast<DWORD>(error)); break;
        case Errors::errno_code: errno = static_cast<int>(error); break;
        case Errors::own:
        case Errors::none: break;
    }
}

void Call::finish(std::string result, std::int64_t error) {
    if (finished_) return;
    finished_ = true;
    if (sequence_ == 0) return;
    MachineLock machine;
    machine->journal.close(sequence_, std::move(result), error);
}

}  // namespace winsim

// Answers for the modal windows a module opens, queued before the line that
// opens them, and checks of what each window showed.
#include <ostream>

#include "host/hex_text.h"
#include "host/script/command_table.h"
#include "host/script/script_runner.h"
#include "platform/message_box_buttons.h"

namespace host::script {
namespace {

int parse_button(const std::string& word, unsigned line) {
    if (const message_box::Button* button = message_box::button_named(word)) return button->id;
    return static_cast<int>(
        parse_integer(word, line, "the button (ok, cancel, abort, retry, ignore, yes, no, try-again, continue or an id)", 1, 0xFFFF));
}

std::string describe(const ModalRecord& record) {
    if (record.kind == ModalKind::message_box)
        return "message box " + in_quotes(record.text) + " caption " + in_quotes(record.caption) + " style " +
               hex_word(record.style) + " answered " + record.answer;
    return "open-file dialog title " + in_quotes(record.title) + " filter " + in_quotes(record.filter) + " folder " +
           in_quotes(record.initial_folder) + " flags " + hex_word(record.flags) + " answered " + in_quotes(record.answer);
}

void expect_modal(Invocation& at) {
    const unsigned n = at.number();
    const std::vector<ModalRecord> shown = at.script.modals_shown();
    const auto index = parse_integer(at.arg(0), n, "the window number", 1, 1000000);
    const std::string& field = at.arg(1);
    const std::string& expected = at.arg(2);
    if (static_cast<std::size_t>(index) > shown.size()) {
        at.script.check(at, false,
                        "modal window " + at.arg(0) + " expected, but " + std::to_string(shown.size()) + " opened");
        return;
    }
    const ModalRecord& record = shown[static_cast<std::size_t>(index - 1)];
    const std::string subject = "modal window " + at.arg(0) + " " + field;
    auto text_check = [&](const std::string& actual) {
        at.script.check(at, actual == expected, subject + " is " + in_quotes(actual) + ", expected " + in_quotes(expected));
    };
    auto number_check = [&](std::uint32_t actual) {
        const auto want = static_cast<std::uint32_t>(parse_integer(expected, n, "the expected value", 0, 0xFFFFFFFFLL));
        at.script.check(at, actual == want, subject + " is " + hex_word(actual) + ", expected " + hex_word(want));
    };
    if (field == "kind") {
        const std::string kind = record.kind == ModalKind::message_box ? "message-box" : "open-file";
        if (expected != "message-box" && expected != "open-file")
            throw at.error("a window's kind is message-box or open-file");
        text_check(kind);
    } else if (field == "text") text_check(record.text);
    else if (field == "caption") text_check(record.caption);
    else if (field == "style") number_check(record.style);
    else if (field == "filter") text_check(record.filter);
    else if (field == "title") text_check(record.title);
    else if (field == "folder") text_check(record.initial_folder);
    else if (field == "flags") number_check(record.flags);
    else if (field == "answer") text_check(record.answer);
    else throw at.error("expect modal: unknown field \"" + field + "\"");
}

}  // namespace

void add_modal_commands(CommandTable& table) {
    table.add({.section = Section::modal,
               .name = "answer message-box",
               .usage = "BUTTON",
               .help = "queue the button the next message box is answered with: ok cancel abort\n"
                       "retry ignore yes no try-again continue, or an id",
               .least = 1,
               .most = 1,
               .run =
                   [](Invocation& at) {
                       at.script.modal().queue({ModalKind::message_box, parse_button(at.arg(0), at.number()), {}});
                   }});
    table.add({.section = Section::modal,
               .name = "answer open-file",
               .usage = "PATH|cancel",
               .help = "queue the answer of the next open-file dialog: the path typed into it\n"
                       "and accepted, or cancel",
               .least = 1,
               .most = 1,
               .run =
                   [](Invocation& at) {
                       ModalAnswer answer{ModalKind::open_file, 0, {}};
                       if (at.arg(0) != "cancel") answer.path = at.arg(0);
                       at.script.modal().queue(answer);
                   }});
    table.add({.section = Section::modal,
               .name = "modals",
               .help = "print every modal window opened so far and the answers still queued",
               .run =
                   [](Invocation& at) {
                       const std::vector<ModalRecord> shown = at.script.modals_shown();
                       for (std::size_t k = 0; k < shown.size(); ++k)
                           at.script.out() << "modal " << k + 1 << ": " << describe(shown[k]) << "\n";
                       at.script.out() << shown.size() << " modal windows opened, " << at.script.modal().queued()
                                       << " answers queued\n";
                   }});
    table.add({.section = Section::checks,
               .name = "expect modals",
               .usage = "COUNT",
               .help = "check how many modal windows the module opened",
               .least = 1,
               .most = 1,
               .run =
                   [](Invocation& at) {
                       const auto count = parse_integer(at.arg(0), at.number(), "the count", 0, 1000000);
                       const std::size_t shown = at.script.modals_shown().size();
                       at.script.check(at, shown == static_cast<std::size_t>(count),
                                       std::to_string(shown) + " modal windows opened, expected " + at.arg(0));
                   }});
    table.add({.section = Section::checks,
               .name = "expect modal",
               .usage = "N FIELD VALUE",
               .help = "check modal window N (from 1). FIELD: kind (message-box or open-file)\n"
                       "text caption style filter (pairs joined by |) title folder flags answer",
               .least = 3,
               .most = 3,
               .run = expect_modal});
}

}  // namespace host::script

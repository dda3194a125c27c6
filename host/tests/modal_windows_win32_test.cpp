// The Windows build's modal windows, run under Wine against real windows:
// the modal probe module's message box and open-file dialog, reached through
// its mouse handlers, are recorded through its patched imports and answered
// from the queue; windows this program opens itself (imports that attach()
// does not patch) are found and answered from what they show; answers that
// do not apply are reported and their windows closed.
//
// usage: modal_windows_win32_test MODULE.gau EXISTING_FILE
#include <cstdio>
#include <string>
#include <vector>

#include "host/abi.h"
#include "host/layout.h"
#include "host/modal_windows.h"
#include "host/words.h"
#include "platform/windows_api.h"

namespace {

using namespace host;

int failures = 0;

void check(bool passed, const std::string& what) {
    if (!passed) {
        ++failures;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

void check_text(const std::string& actual, const std::string& expected, const std::string& what) {
    check(actual == expected, what + " is \"" + actual + "\", expected \"" + expected + "\"");
}

void check_number(unsigned long actual, unsigned long expected, const std::string& what) {
    check(actual == expected, what + " is " + std::to_string(actual) + ", expected " + std::to_string(expected));
}

void check_errors(ModalWindows& modal, const std::vector<std::string>& expected, const std::string& what) {
    const std::vector<std::string> errors = modal.take_errors();
    check_number(errors.size(), expected.size(), what + ": number of errors");
    for (std::size_t n = 0; n < errors.size() && n < expected.size(); ++n)
        check_text(errors[n], expected[n], what + ": error " + std::to_string(n + 1));
    for (std::size_t n = expected.size(); n < errors.size(); ++n)
        std::printf("  unexpected error: %s\n", errors[n].c_str());
}

// The one record since the last reset.
ModalRecord only_record(ModalWindows& modal, const std::string& what) {
    const std::vector<ModalRecord> shown = modal.shown();
    check_number(shown.size(), 1, what + ": windows recorded");
    return shown.empty() ? ModalRecord{} : shown.front();
}

using Handler = Word(HOST_STDCALL*)(void*, Word);
constexpr Word left_click = layout::mouse::left_button;

// The mouse handlers of the probe's child rectangles, in list order.
std::vector<Handler> mouse_handlers(HMODULE module) {
    std::vector<Handler> handlers;
    const Address linkage = static_cast<Address>(reinterpret_cast<std::uintptr_t>(GetProcAddress(module, "Linkage")));
    if (linkage == 0) return handlers;
    const Words header = Words(linkage).record_at(layout::linkage::gauge_table);
    const Words rects = header.record_at(layout::header::mouse_rects);
    for (unsigned n = 0; n < 64; ++n) {
        const Words rect = rects.offset(n * layout::mouse::words);
        const Word type = rect.word(layout::mouse::type);
        if (type == layout::mouse::end_of_list) break;
        if (type == layout::mouse::child) {
            const Address handler = rect.word(layout::mouse::handler);
            handlers.push_back(reinterpret_cast<Handler>(static_cast<std::uintptr_t>(handler)));
        }
    }
    return handlers;
}

std::string full_path(const char* path) {
    char buffer[MAX_PATH];
    const DWORD length = GetFullPathNameA(path, sizeof buffer, buffer, nullptr);
    return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string(path);
}

ModalAnswer button(int id) { return {ModalKind::message_box, id, {}}; }
ModalAnswer file(const std::string& path) { return {ModalKind::open_file, 0, path}; }
ModalAnswer cancel() { return {ModalKind::open_file, 0, std::nullopt}; }

const std::string question_box = "message box \"Replace the preset?\" (caption \"Probe Question\")";
const std::string probe_dialog = "open-file dialog \"Select Probe File\"";

void check_probe_dialog(const ModalRecord& record, const std::string& answer, const std::string& what) {
    check(record.kind == ModalKind::open_file, what + ": kind open-file");
    check_text(record.filter, "Text (*.txt)|*.txt|All Files (*.*)|*.*", what + ": filter");
    check_text(record.title, "Select Probe File", what + ": title");
    check_text(record.initial_folder, "C:\\", what + ": folder");
    check_number(record.flags, 0x2180D, what + ": flags");
    check_text(record.answer, answer, what + ": answer");
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc != 3) {
        std::printf("usage: modal_windows_win32_test MODULE.gau EXISTING_FILE\n");
        return 2;
    }
    HMODULE module = LoadLibraryA(argv[1]);
    if (module == nullptr) {
        std::printf("cannot load %s: error %lu\n", argv[1], GetLastError());
        return 2;
    }
    const std::vector<Handler> handlers = mouse_handlers(module);
    if (handlers.size() != 2) {
        std::printf("%s: expected two mouse handlers, found %u\n", argv[1], static_cast<unsigned>(handlers.size()));
        return 2;
    }
    const Handler question = handlers[0];
    const Handler choose_file = handlers[1];
    const std::string existing = full_path(argv[2]);
    const std::string folder = existing.substr(0, existing.find_last_of('\\'));
    const std::string missing = folder + "\\no_such_file.txt";

    std::unique_ptr<ModalWindows> modal = make_modal_windows();
    modal->attach(module);
    modal->attach(module);  // twice: the entries already lead to the recorders

    {
        const char* what = "message box answered no";
        modal->queue(button(IDNO));
        check_number(question(nullptr, left_click), IDNO, std::string(what) + ": MessageBoxA returned");
        const ModalRecord record = only_record(*modal, what);
        check(record.kind == ModalKind::message_box, std::string(what) + ": kind message-box");
        check_text(record.text, "Replace the preset?", std::string(what) + ": text");
        check_text(record.caption, "Probe Question", std::string(what) + ": caption");
        check_number(record.style, MB_YESNO | MB_ICONQUESTION, std::string(what) + ": style");
        check_text(record.answer, "7", std::string(what) + ": answer");
        check_number(modal->queued(), 0, std::string(what) + ": answers left");
        check_errors(*modal, {}, what);
        modal->reset();
    }
    {
        const char* what = "open-file dialog answered with a file";
        modal->queue(file(existing));
        check_number(choose_file(nullptr, left_click), 1, std::string(what) + ": GetOpenFileNameA returned");
        check_probe_dialog(only_record(*modal, what), existing, what);
        check_errors(*modal, {}, what);
        modal->reset();
    }
    {
        const char* what = "open-file dialog cancelled";
        modal->queue(cancel());
        check_number(choose_file(nullptr, left_click), 0, std::string(what) + ": GetOpenFileNameA returned");
        check_probe_dialog(only_record(*modal, what), "cancel", what);
        check_errors(*modal, {}, what);
        modal->reset();
    }
    {
        const char* what = "message box with no answer queued";
        check_number(question(nullptr, left_click), 0, std::string(what) + ": MessageBoxA returned");
        check_text(only_record(*modal, what).answer, "none", std::string(what) + ": answer");
        check_errors(*modal, {"a " + question_box + " opened with no answer queued"}, what);
        modal->reset();
    }
    {
        const char* what = "message box with an open-file answer next";
        modal->queue(file(existing));
        check_number(question(nullptr, left_click), 0, std::string(what) + ": MessageBoxA returned");
        check_text(only_record(*modal, what).answer, "none", std::string(what) + ": answer");
        check_number(modal->queued(), 1, std::string(what) + ": answers left");
        check_errors(*modal, {"a " + question_box + " opened, but the next answer queued is for an open-file dialog"},
                     what);
        modal->reset();
        check_number(modal->queued(), 0, "after reset: answers left");
        check_number(modal->shown().size(), 0, "after reset: windows recorded");
    }
    {
        // The window opens; the button is not there, so the box is closed
        // with the button that backs out.
        const char* what = "message box answered with a button it lacks";
        modal->queue(button(IDOK));
        check_number(question(nullptr, left_click), IDNO, std::string(what) + ": MessageBoxA returned");
        check_text(only_record(*modal, what).answer, "none", std::string(what) + ": answer");
        check_errors(*modal, {"the " + question_box + " has no button 1 (ok)"}, what);
        modal->reset();
    }
    {
        // The dialog says so in a window of its own, which is closed first.
        const char* what = "open-file dialog answered with a missing file";
        modal->queue(file(missing));
        check_number(choose_file(nullptr, left_click), 0, std::string(what) + ": GetOpenFileNameA returned");
        check_probe_dialog(only_record(*modal, what), missing, what);
        const std::vector<std::string> errors = modal->take_errors();
        const std::string start = "the " + probe_dialog + " did not take \"" + missing + "\": ";
        check(errors.size() == 1 && errors[0].size() > start.size() && errors[0].compare(0, start.size(), start) == 0,
              std::string(what) + ": one error starting " + start + (errors.empty() ? "" : ", found " + errors[0]));
        modal->reset();
    }
    {
        // A folder typed in opens that folder; the dialog stays.
        const char* what = "open-file dialog answered with a folder";
        modal->queue(file(folder));
        check_number(choose_file(nullptr, left_click), 0, std::string(what) + ": GetOpenFileNameA returned");
        check_errors(*modal, {"the " + probe_dialog + " did not take \"" + folder + "\": it stayed open"}, what);
        modal->reset();
    }
    {
        // This program's own imports are not patched: the window is found
        // from the watcher and recorded from what it shows.
        const char* what = "message box opened past the recorders";
        modal->queue(button(IDCANCEL));
        check_number(MessageBoxA(nullptr, "Direct question", "Direct Caption", MB_OKCANCEL), IDCANCEL,
                     std::string(what) + ": MessageBoxA returned");
        const ModalRecord record = only_record(*modal, what);
        check(record.kind == ModalKind::message_box, std::string(what) + ": kind message-box");
        check_text(record.text, "Direct question", std::string(what) + ": text");
        check_text(record.caption, "Direct Caption", std::string(what) + ": caption");
        check_number(record.style, 0, std::string(what) + ": style (not known)");
        check_text(record.answer, "2", std::string(what) + ": answer");
        check_errors(*modal, {}, what);
        modal->reset();
    }
    {
        const char* what = "message box opened past the recorders with no answer queued";
        check_number(MessageBoxA(nullptr, "Unanswered", "Direct Caption", MB_YESNO), IDNO,
                     std::string(what) + ": MessageBoxA returned");
        check_text(only_record(*modal, what).answer, "none", std::string(what) + ": answer");
        check_errors(*modal, {"a message box \"Unanswered\" (caption \"Direct Caption\") opened with no answer queued"},
                     what);
        modal->reset();
    }
    {
        const char* what = "open-file dialog opened past the recorders";
        modal->queue(file(existing));
        char chosen[MAX_PATH] = "";
        OPENFILENAMEA request = {};
        request.lStructSize = sizeof request;
        request.lpstrFile = chosen;
        request.nMaxFile = sizeof chosen;
        request.lpstrTitle = "Direct Open";
        request.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
        check_number(GetOpenFileNameA(&request), TRUE, std::string(what) + ": GetOpenFileNameA returned");
        check_text(chosen, existing, std::string(what) + ": file chosen");
        const ModalRecord record = only_record(*modal, what);
        check(record.kind == ModalKind::open_file, std::string(what) + ": kind open-file");
        check_text(record.title, "Direct Open", std::string(what) + ": title");
        check_text(record.answer, existing, std::string(what) + ": answer");
        check_errors(*modal, {}, what);
        modal->reset();
    }

    modal.reset();
    FreeLibrary(module);
    std::printf("%s\n", failures == 0 ? "all modal window checks passed" : "some modal window checks failed");
    return failures == 0 ? 0 : 1;
}

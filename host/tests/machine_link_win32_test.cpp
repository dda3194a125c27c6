// The Windows build's choice of machine, under Wine: a module attached while
// scripts run on the simulated machine has its imports of every simulated
// function pointed at the simulated layer (a call reaches the simulated
// message box, which answers from the machine's queue and is journalled with
// the module's name), and back at what they were (the real functions, the
// machine link's exit import) when a script on the real machine follows; a
// module attached before the choice is bound by it.
//
// usage: machine_link_win32_test MODULE.gau (the modal probe)
#include <cstdio>
#include <string>
#include <vector>

#include "host/abi.h"
#include "host/import_patch_win32.h"
#include "host/layout.h"
#include "host/machine_link.h"
#include "host/modal_windows.h"
#include "host/words.h"
#include "platform/sim/machine/exported_functions.h"
#include "platform/sim/machine/machine.h"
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

using Handler = Word(HOST_STDCALL*)(void*, Word);

// The mouse handler of the probe's first child rectangle, which asks its
// question with MessageBoxA.
Handler question_handler(HMODULE module) {
    const Address linkage = static_cast<Address>(reinterpret_cast<std::uintptr_t>(GetProcAddress(module, "Linkage")));
    if (linkage == 0) return nullptr;
    const Words rects = Words(linkage).record_at(layout::linkage::gauge_table).record_at(layout::header::mouse_rects);
    for (unsigned n = 0; n < 64; ++n) {
        const Words rect = rects.offset(n * layout::mouse::words);
        const Word type = rect.word(layout::mouse::type);
        if (type == layout::mouse::end_of_list) break;
        if (type == layout::mouse::child)
            return reinterpret_cast<Handler>(static_cast<std::uintptr_t>(rect.word(layout::mouse::handler)));
    }
    return nullptr;
}

void WINAPI placeholder() {}

// What the module's import table entry for library!function holds now
// (null when the module does not import it): read by pointing the entry at
// a placeholder and back.
void* import_entry(HMODULE module, const char* library, const char* function) {
    void* held = nullptr;
    if (patch_imports(module, library, function, reinterpret_cast<void*>(placeholder), &held) == 0) return nullptr;
    void* ignored = nullptr;
    patch_imports(module, library, function, held, &ignored);
    return held;
}

void* real_function(const char* library, const char* function) {
    HMODULE loaded = GetModuleHandleA((std::string(library) + ".dll").c_str());
    return loaded != nullptr ? reinterpret_cast<void*>(GetProcAddress(loaded, function)) : nullptr;
}

struct Entry {
    const winsim::ExportedFunction* simulated;
    void* before;  // what the entry held on the real machine
};

// The module's entries of the simulated functions it imports.
std::vector<Entry> imported_entries(HMODULE module) {
    std::vector<Entry> entries;
    for (const winsim::ExportedFunction& simulated : winsim::exported_functions())
        if (void* held = import_entry(module, simulated.library, simulated.function))
            entries.push_back({&simulated, held});
    return entries;
}

std::string name(const Entry& entry) {
    return std::string(entry.simulated->library) + "!" + entry.simulated->function;
}

void check_bound(HMODULE module, const std::vector<Entry>& entries, const std::string& what) {
    for (const Entry& entry : entries)
        check(import_entry(module, entry.simulated->library, entry.simulated->function) == entry.simulated->address,
              what + ": " + name(entry) + " leads to the simulated layer");
}

void check_unbound(HMODULE module, const std::vector<Entry>& entries, const std::string& what) {
    for (const Entry& entry : entries)
        check(import_entry(module, entry.simulated->library, entry.simulated->function) == entry.before,
              what + ": " + name(entry) + " leads where it led before");
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc != 2) {
        std::printf("usage: machine_link_win32_test MODULE.gau\n");
        return 2;
    }
    HMODULE module = LoadLibraryA(argv[1]);
    Handler question = module != nullptr ? question_handler(module) : nullptr;
    if (question == nullptr) {
        std::printf("cannot load %s or find its question handler: error %lu\n", argv[1], GetLastError());
        return 2;
    }
    winsim::Machine& machine = winsim::Machine::instance();

    // The real machine: the imports are the system's (but ExitProcess, which
    // the machine link takes on both machines).
    machine::use_simulated_machine(false);
    machine::attach_module(module);
    const std::vector<Entry> entries = imported_entries(module);
    check(entries.size() >= 4, "the probe imports MessageBoxA, GetOpenFileNameA, GetLastError and more of the "
                               "simulated functions: found " + std::to_string(entries.size()));
    for (const Entry& entry : entries) {
        const bool exit = std::string(entry.simulated->function) == "ExitProcess";
        if (!exit)
            check(entry.before == real_function(entry.simulated->library, entry.simulated->function),
                  "real machine: " + name(entry) + " leads to the system's function");
    }

    // Chosen after the module was attached: its imports are bound at once.
    machine::use_simulated_machine(true);
    check(machine::simulated_machine(), "the simulated machine is chosen");
    check_bound(module, entries, "simulated machine");

    // The probe's question reaches the simulated message box, which takes
    // the machine's queued answer and journals the call with the module's name.
    machine.reset();
    std::unique_ptr<ModalWindows> modal = make_modal_windows();
    modal->attach(module);
    modal->queue({ModalKind::message_box, IDNO, {}});
    check(question(nullptr, layout::mouse::left_button) == IDNO, "the simulated message box answered no");
    const std::vector<ModalRecord> shown = modal->shown();
    check(shown.size() == 1 && shown.front().caption == "Probe Question",
          "the simulated machine recorded the probe's question");
    bool journalled = false;
    for (const winsim::JournalEntry& entry : machine.journal())
        journalled = journalled || (entry.function == "MessageBoxA" && entry.caller == "modal_probe.gau");
    check(journalled, "the journal holds the probe's MessageBoxA by the module's name");

    // A script on the real machine follows: the entries lead where they led.
    machine::use_simulated_machine(false);
    check(!machine::simulated_machine(), "the real machine is chosen");
    check_unbound(module, entries, "real machine again");

    // A module loaded afresh while the simulated machine is chosen is bound
    // when it is attached.
    FreeLibrary(module);
    machine::use_simulated_machine(true);
    module = LoadLibraryA(argv[1]);
    machine::attach_module(module);
    check_bound(module, entries, "attached on the simulated machine");
    machine::use_simulated_machine(false);
    check_unbound(module, entries, "attached on the simulated machine, then the real one");
    FreeLibrary(module);

    std::printf("%s\n", failures == 0 ? "all checks passed" : "some checks failed");
    return failures == 0 ? 0 : 1;
}

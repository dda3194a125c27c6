#include "host/gauge_module.h"

#include <cstdio>

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

#include "host/call_guard.h"
#include "host/call_watchdog.h"
#include "host/fault_trap.h"
#include "host/gauge_model.h"
#include "host/host_error.h"
#include "host/hex_text.h"
#include "host/layout.h"
#include "host/module_memory.h"
#include "host/module_threads.h"
#include "host/processor_fault.h"
#include "host/words.h"
#include "platform/windows_api.h"

namespace host {
namespace {

// GetLastError comes first, because a later system call could replace the code. When the system
// has no text for it, the result is the bare number, such as "error 126".
std::string last_error_text() {
    DWORD code = GetLastError();
    char text[512] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                  sizeof text, nullptr);
    // System messages end in a line break, which would split the host's one-line message.
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' '))
        text[--length] = '\0';
    char message[600];
    std::snprintf(message, sizeof message, "error %lu%s%s", static_cast<unsigned long>(code), length ? ": " : "",
                  text);
    return message;
}

// Modules whose constructors or destructors faulted where the module's
// function could not be ended and returned from (code without unwind
// tables, abort()): the jump out of the loader leaves the module half made,
// its constructors marked as run, so that loaded again it would start
// without them; it is refused until panel-host starts anew. Modules are
// loaded and unloaded on the panel thread alone.
class BrokenModules {
public:
    static BrokenModules& instance() {
        static BrokenModules* const modules = new BrokenModules;
        return *modules;
    }
    void add(const std::string& path) { paths_.push_back(path); }
    bool contains(const std::string& path) const {
        for (const std::string& known : paths_)
            if (known == path) return true;
        return false;
    }

private:
    std::vector<std::string> paths_;
};

const CallName& load_call_name() {
    static const CallName name("the module's DllMain and static constructors at load");
    return name;
}

const CallName& unload_call_name() {
    static const CallName name("the module's DllMain and static destructors at unload");
    return name;
}

// Runs the loader's `body`, which runs module code, guarded and watched;
// returns what went wrong, if anything. `jumped_out` is set when the call
// had to end at its guard, out of the loader's frames, which leaves the
// module as it was at the fault.
template <class Body>
std::optional<std::string> run_module_code(const CallName& what, const std::string& path, bool& jumped_out,
                                           Body&& body) {
    WatchedCall watched(what);
    CallGuard guard;
    char fault_place[CallGuard::loader_fault_place_size] = {};
    guard.in_loader = true;
    guard.loader_module = path.c_str();
    guard.loader_fault_place = fault_place;
    const auto fault_text = [&] {
        return what.text() + " faulted: " +
               (fault_place[0] != '\0' ? describe(guard.fault, fault_place) : describe(guard.fault));
    };
    enter_call_guard(guard, what);
    if (__builtin_setjmp(guard.jump) != 0) {
        jumped_out = true;
        const CallEnd end = land_in_call_guard(guard);
        if (end == CallEnd::faulted) return fault_text();
        return what.text() + " ended the call";
    }
    body();
    leave_call_guard(guard);
    // The module's function that faulted was ended and the loader went on.
    if (guard.faulted) {
        // The processor state is the host's again, as after any fault.
        asm volatile("fninit\n\tfldcw %0\n\tldmxcsr %1" : : "m"(guard.x87_control), "m"(guard.mxcsr));
        return fault_text();
    }
    return std::nullopt;
}

}  // namespace

GaugeModule::GaugeModule(const std::string& path) : path_(path) {
    if (BrokenModules::instance().contains(path))
        throw HostError("cannot load module " + path +
                        ": it faulted in its constructors or destructors earlier in this run, so it is left as it "
                        "was; panel-host must start anew to load it");
#if !defined(_WIN32)
    // The host opens the shared object first, so that its constructors run
    // inside the guard with nothing of the simulated layer's loader (its
    // locks, its journal) between the guard and the module; LoadLibraryA
    // then finds the object open and runs nothing.
    bool jumped_out = false;
    if (std::optional<std::string> fault = run_module_code(
            load_call_name(), path, jumped_out, [&] { own_library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); })) {
        if (jumped_out) {
            BrokenModules::instance().add(path);
        } else if (own_library_ != nullptr) {
            // The loader finished: the module closes as any other, and what
            // its destructors meet is told too.
            void* library = own_library_;
            own_library_ = nullptr;
            bool unload_jumped_out = false;
            if (std::optional<std::string> unload_fault = run_module_code(
                    unload_call_name(), path, unload_jumped_out, [&] { dlclose(library); })) {
                if (unload_jumped_out) BrokenModules::instance().add(path);
                *fault += "; then " + *unload_fault;
            }
        }
        throw HostError("cannot load module " + path + ": " + *fault);
    }
    // When the host cannot open it, LoadLibraryA says why.
    HMODULE module = LoadLibraryA(path.c_str());
#else
    HMODULE module = nullptr;
    bool jumped_out = false;
    if (std::optional<std::string> fault =
            run_module_code(load_call_name(), path, jumped_out, [&] { module = LoadLibraryA(path.c_str()); })) {
        if (jumped_out) BrokenModules::instance().add(path);
        // A module that caught its own fault is refused all the same, as
        // any module call that faults is ended at the fault.
        if (module != nullptr) FreeLibrary(module);
        throw HostError("cannot load module " + path + ": " + *fault);
    }
#endif
    if (module == nullptr) {
        const std::string reason = last_error_text();
#if !defined(_WIN32)
        if (own_library_ != nullptr) dlclose(own_library_);
#endif
        throw HostError("cannot load module " + path + ": " + reason);
    }
    handle_ = module;
    // The module's later calls of sigaction and signal (Windows:
    // SetUnhandledExceptionFilter) come to the host; what its constructors
    // replaced is put back.
#if !defined(_WIN32)
    keep_fault_trap_in(own_library_);
#else
    keep_fault_trap_in(module);
#endif
    trap_replaced_at_load_ = reassert_fault_trap();
    try {
        auto* linkage = reinterpret_cast<void*>(GetProcAddress(module, "Linkage"));
        auto* import_table = reinterpret_cast<void*>(GetProcAddress(module, "ImportTable"));
        if (linkage == nullptr || import_table == nullptr)
            throw HostError(path + " is not a gauge module: it does not export " +
                            std::string(linkage == nullptr ? "Linkage" : "ImportTable"));
        linkage_ = address_of(linkage);
        import_table_ = address_of(import_table);
        Word linkage_key = Words(linkage_).word(layout::linkage::key);
        if (linkage_key != layout::linkage::key_value)
            throw HostError(path + " is not a gauge module this host can drive: Linkage word 0 is " +
                            hex_word(linkage_key) + ", expected 0x13");
        Word import_key = Words(import_table_).word(layout::import_table::key);
        if (import_key != layout::import_table::key_value)
            throw HostError(path + " is not a gauge module this host can drive: ImportTable word 0 is " +
                            hex_word(import_key) + ", expected 0xF");
        // The host writes the address of its service table into word 1.
        if (MemoryMap::of_process().access(import_table_, 4 * (layout::import_table::services + 1)) !=
            MemoryAccess::read_write)
            throw HostError(path + ": ImportTable at " + hex_address(import_table_) +
                            " lies in read-only memory, but the host writes the address of its service table "
                            "into word 1: the module must declare it as writable data, not const");
        gauge_table_ = read_pointer_list(Words(linkage_).address_of(layout::linkage::gauge_table), "gauge table");
        if (gauge_table_.empty()) throw HostError(path + " declares no gauge: its gauge table is empty");
        // A fault in a thread the module starts is the module's.
#if defined(_WIN32)
        base_ = reinterpret_cast<std::uintptr_t>(module);
#else
        CodeObject where;
        if (find_code_object(linkage_, where)) base_ = where.base;
#endif
        note_gauge_module(base_);
    } catch (...) {
        if (std::optional<std::string> fault = unload())
            throw HostError("cannot load module " + path + ": it was refused, and then " + *fault);
        throw;
    }
}

GaugeModule::~GaugeModule() {
    if (std::optional<std::string> fault = unload()) {
        std::fflush(stdout);
        std::fprintf(stderr, "panel-host: %s: %s\n", path_.c_str(), fault->c_str());
    }
}

std::optional<std::string> GaugeModule::unload() {
    if (base_ != 0) forget_gauge_module(base_);
    base_ = 0;
    auto module = static_cast<HMODULE>(handle_);
    handle_ = nullptr;
    std::optional<std::string> fault;
    bool jumped_out = false;
#if !defined(_WIN32)
    // The simulated layer lets go of the object; the host's own reference
    // keeps it open until the guarded close runs its destructors.
    if (module != nullptr) FreeLibrary(module);
    if (own_library_ != nullptr) {
        void* library = own_library_;
        own_library_ = nullptr;
        fault = run_module_code(unload_call_name(), path_, jumped_out, [&] { dlclose(library); });
    }
#else
    if (module != nullptr)
        fault = run_module_code(unload_call_name(), path_, jumped_out, [&] { FreeLibrary(module); });
#endif
    if (jumped_out) BrokenModules::instance().add(path_);
    if (const std::string replaced = reassert_fault_trap(); !replaced.empty())
        fault = (fault ? *fault + "; and it" : std::string("it")) + " replaced " + replaced +
                ", which the host put back";
    return fault;
}

// Can be const because it changes the module's memory and no member. The constructor has already
// checked that this word is writable.
void GaugeModule::bind_services(const void* services) const {
    Words(import_table_).set_word(layout::import_table::services, address_of(services));
}

std::span<const unsigned char> GaugeModule::bitmap_resource(int id) const {
    auto module = static_cast<HMODULE>(handle_);
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), RT_BITMAP);
    if (resource == nullptr) return {};
    HGLOBAL loaded = LoadResource(module, resource);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    DWORD size = SizeofResource(module, resource);
    if (data == nullptr || size == 0) return {};
    return std::span(static_cast<const unsigned char*>(data), size);
}

}  // namespace host

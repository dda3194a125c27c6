/*
 * Loads a gauge library and checks that the host can work with it. The constructor finds the two
 * exports, compares the key word of each with the expected value, makes sure the import table can
 * be written, and reads the gauge table; a failure on the way unloads the library again and leaves
 * as an exception. The stored addresses point into the loaded library, so they hold no longer than
 * this object. bind_services and bitmap_resource work from what the constructor stored.
 */
#include "host/gauge_module.h"

#include <cstdio>

#include "host/gauge_model.h"
#include "host/host_error.h"
#include "host/hex_text.h"
#include "host/layout.h"
#include "host/module_memory.h"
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

}  // namespace

GaugeModule::GaugeModule(const std::string& path) : path_(path) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) throw HostError("cannot load module " + path + ": " + last_error_text());
    handle_ = module;
    // The destructor does not run for an object whose constructor throws, so the catch block below
    // has to unload the library itself.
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
        // gauge_header() takes the first entry without a check, so an empty table must be refused
        // here.
        if (gauge_table_.empty()) throw HostError(path + " declares no gauge: its gauge table is empty");
    } catch (...) {
        FreeLibrary(module);
        handle_ = nullptr;
        throw;
    }
}

GaugeModule::~GaugeModule() {
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

// Can be const because it changes the module's memory and no member. The constructor has already
// checked that this word is writable.
void GaugeModule::bind_services(const void* services) const {
    Words(import_table_).set_word(layout::import_table::services, address_of(services));
}

std::vector<unsigned char> GaugeModule::bitmap_resource(int id) const {
    auto module = static_cast<HMODULE>(handle_);
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), RT_BITMAP);
    if (resource == nullptr) return {};
    HGLOBAL loaded = LoadResource(module, resource);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    DWORD size = SizeofResource(module, resource);
    if (data == nullptr || size == 0) return {};
    // The resource bytes belong to the loaded library, so they are copied out; the returned vector
    // stays valid after the module is unloaded.
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

}  // namespace host

// A loaded gauge module: the library, its two exports checked, and the gauge
// header taken from its gauge table. Unloads the library when destroyed.
//
// Loading and unloading run the module's own code (its DllMain, its static
// constructors and destructors), guarded and watched like every other
// module call: a fault there refuses the load, or is the unload's fault.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/abi.h"

namespace host {

class GaugeModule {
public:
    // Loads the module at `path` and checks its exports; throws HostError.
    explicit GaugeModule(const std::string& path);
    // Unloads the module if unload() did not; a fault of its destructors is
    // said on standard error.
    ~GaugeModule();
    GaugeModule(const GaugeModule&) = delete;
    GaugeModule& operator=(const GaugeModule&) = delete;

    const std::string& path() const { return path_; }
    void* handle() const { return handle_; }  // the module's instance handle
    Address linkage() const { return linkage_; }
    Address import_table() const { return import_table_; }
    const std::vector<Address>& gauge_table() const { return gauge_table_; }
    Address gauge_header() const { return gauge_table_.front(); }

    // Writes the address of the host's service table into ImportTable word 1.
    void bind_services(const void* services) const;

    // The resource bytes of bitmap `id`, without a file header, where the
    // module holds them (they stay there while it is loaded); empty when the
    // module has no such bitmap.
    std::span<const unsigned char> bitmap_resource(int id) const;

    // The trap's handlers the module replaced as it loaded, which the host
    // put back ("the handler of SIGSEGV"); empty when it replaced none.
    const std::string& trap_replaced_at_load() const { return trap_replaced_at_load_; }

    // Unloads the module, running its destructors; returns what went wrong
    // in them, if anything. After it the module is not to be used.
    std::optional<std::string> unload();

private:
    std::string path_;
    void* handle_ = nullptr;
    std::string trap_replaced_at_load_;
    std::uintptr_t base_ = 0;  // where the module lies, for the fault trap
    void* own_library_ = nullptr;  // Linux: the host's own reference to the shared object
    Address linkage_ = 0;
    Address import_table_ = 0;
    std::vector<Address> gauge_table_;
};

}  // namespace host

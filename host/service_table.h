// The service table the host writes into a module's ImportTable. The table
// carries no context, so its functions forward to the handler of the gauge
// call in progress on this thread (see ActiveHandler). Slots the host does not
// serve lead to ServiceHandler::unserved_service, which must not return.
//
// No exception leaves a service into the module: the stdcall thunk and the
// module's frames cannot be unwound. A service that throws is reported to
// ServiceHandler::service_failed and the module call is left at its guard
// (call_guard.h); so is a call whose module faulted inside a call the
// service made, which must not resume.
#pragma once

#include <array>

#include "host/abi.h"

namespace host {

namespace slot {
constexpr unsigned element_list_query = 24, element_list_install = 25, element_list_initialize = 26,
                   element_list_update = 27, element_list_generate = 28, element_list_plot = 29,
                   element_list_kill = 31, mouse_list_install = 32, mouse_list_register = 33,
                   mouse_list_unregister = 34, trigger_key_event = 36, initialize_var = 38, lookup_var = 40;
}

class ServiceHandler {
public:
    virtual ~ServiceHandler() = default;
    virtual Word element_list_query(Address first) = 0;
    virtual Word element_list_install(Address first, Word word) = 0;
    virtual Word element_list_initialize(Address first) = 0;
    virtual Word element_list_update(Address first) = 0;
    virtual Word element_list_generate(Address first, Word word) = 0;
    virtual Word element_list_plot(Address first) = 0;
    virtual Word element_list_kill(Address first) = 0;
    virtual Word mouse_list_install(Address list, Address gauge, Address background_size) = 0;
    virtual Word mouse_list_register(Address list, Address gauge) = 0;
    virtual Word mouse_list_unregister(Address list, Address gauge) = 0;
    virtual Word trigger_key_event(Word event_id, Word value) = 0;
    virtual Word initialize_var(Address variable) = 0;
    virtual Word lookup_var(Address variable) = 0;
    // Called for a slot the host does not serve; leaves the module call.
    [[noreturn]] virtual void unserved_service(unsigned slot) = 0;
    // A service threw `error`; the module call it served is left after this.
    virtual void service_failed(const char* service, const char* error) noexcept = 0;
    // Asked after every service: true when the module call must not resume,
    // as when the module faulted in a call the service made.
    virtual bool module_call_abandoned() const noexcept { return false; }
};

class ServiceTable {
public:
    static constexpr unsigned slot_count = 128;

    // The process's one table.
    static const ServiceTable& shared();
    const void* address() const { return slots_.data(); }
    const void* slot(unsigned n) const { return slots_[n]; }

private:
    ServiceTable();
    std::array<const void*, slot_count> slots_;
};

// Makes `handler` the target of the service table on this thread for its
// lifetime; nests, restoring the previous handler.
class ActiveHandler {
public:
    explicit ActiveHandler(ServiceHandler& handler);
    ~ActiveHandler();
    ActiveHandler(const ActiveHandler&) = delete;
    ActiveHandler& operator=(const ActiveHandler&) = delete;

    static ServiceHandler* current();

private:
    ServiceHandler* previous_;
};

}  // namespace host

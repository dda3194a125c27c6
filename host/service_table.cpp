#include "host/service_table.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "host/call_guard.h"

namespace host {
namespace {

thread_local ServiceHandler* active_handler = nullptr;

ServiceHandler& handler() {
    if (active_handler == nullptr) {
        std::fprintf(stderr, "panel-host: a module called a host service outside any gauge call\n");
        std::abort();
    }
    return *active_handler;
}

// Runs a service for the module: an exception the host throws ends here
// and ends the module call, as does a module that faulted meanwhile.
template <class Run>
Word serve(const char* service, Run&& run) {
    ServiceHandler& target = handler();
    Word result = 0;
    bool failed = false;
    try {
        result = run(target);
    } catch (const std::exception& error) {
        target.service_failed(service, error.what());
        failed = true;
    } catch (...) {
        target.service_failed(service, "an exception that is no std::exception");
        failed = true;
    }
    // Left outside the handlers: the exception is over by now.
    if (failed || target.module_call_abandoned()) leave_guarded_call();
    return result;
}

Word HOST_STDCALL element_list_query(Address first) {
    return serve("element_list_query", [&](ServiceHandler& h) { return h.element_list_query(first); });
}
Word HOST_STDCALL element_list_install(Address first, Word word) {
    return serve("element_list_install", [&](ServiceHandler& h) { return h.element_list_install(first, word); });
}
Word HOST_STDCALL element_list_initialize(Address first) {
    return serve("element_list_initialize", [&](ServiceHandler& h) { return h.element_list_initialize(first); });
}
Word HOST_STDCALL element_list_update(Address first) {
    return serve("element_list_update", [&](ServiceHandler& h) { return h.element_list_update(first); });
}
Word HOST_STDCALL element_list_generate(Address first, Word word) {
    return serve("element_list_generate", [&](ServiceHandler& h) { return h.element_list_generate(first, word); });
}
Word HOST_STDCALL element_list_plot(Address first) {
    return serve("element_list_plot", [&](ServiceHandler& h) { return h.element_list_plot(first); });
}
Word HOST_STDCALL element_list_kill(Address first) {
    return serve("element_list_kill", [&](ServiceHandler& h) { return h.element_list_kill(first); });
}
Word HOST_STDCALL mouse_list_install(Address list, Address gauge, Address size) {
    return serve("mouse_list_install", [&](ServiceHandler& h) { return h.mouse_list_install(list, gauge, size); });
}
Word HOST_STDCALL mouse_list_register(Address list, Address gauge) {
    return serve("mouse_list_register", [&](ServiceHandler& h) { return h.mouse_list_register(list, gauge); });
}
Word HOST_STDCALL mouse_list_unregister(Address list, Address gauge) {
    return serve("mouse_list_unregister", [&](ServiceHandler& h) { return h.mouse_list_unregister(list, gauge); });
}
Word HOST_STDCALL trigger_key_event(Word event_id, Word value) {
    return serve("trigger_key_event", [&](ServiceHandler& h) { return h.trigger_key_event(event_id, value); });
}
Word HOST_STDCALL initialize_var(Address variable) {
    return serve("initialize_var", [&](ServiceHandler& h) { return h.initialize_var(variable); });
}
Word HOST_STDCALL lookup_var(Address variable) {
    return serve("lookup_var", [&](ServiceHandler& h) { return h.lookup_var(variable); });
}

// Unknown argument count: this never returns to the module.
template <unsigned Slot>
void HOST_STDCALL unserved() {
    handler().unserved_service(Slot);
}

template <unsigned... Slots>
constexpr std::array<const void*, sizeof...(Slots)> unserved_slots(std::integer_sequence<unsigned, Slots...>) {
    return {reinterpret_cast<const void*>(&unserved<Slots>)...};
}

}  // namespace

const ServiceTable& ServiceTable::shared() {
    static const ServiceTable table;
    return table;
}

ServiceTable::ServiceTable() : slots_(unserved_slots(std::make_integer_sequence<unsigned, slot_count>())) {
    slots_[slot::element_list_query] = reinterpret_cast<const void*>(&element_list_query);
    slots_[slot::element_list_install] = reinterpret_cast<const void*>(&element_list_install);
    slots_[slot::element_list_initialize] = reinterpret_cast<const void*>(&element_list_initialize);
    slots_[slot::element_list_update] = reinterpret_cast<const void*>(&element_list_update);
    slots_[slot::element_list_generate] = reinterpret_cast<const void*>(&element_list_generate);
    slots_[slot::element_list_plot] = reinterpret_cast<const void*>(&element_list_plot);
    slots_[slot::element_list_kill] = reinterpret_cast<const void*>(&element_list_kill);
    slots_[slot::mouse_list_install] = reinterpret_cast<const void*>(&mouse_list_install);
    slots_[slot::mouse_list_register] = reinterpret_cast<const void*>(&mouse_list_register);
    slots_[slot::mouse_list_unregister] = reinterpret_cast<const void*>(&mouse_list_unregister);
    slots_[slot::trigger_key_event] = reinterpret_cast<const void*>(&trigger_key_event);
    slots_[slot::initialize_var] = reinterpret_cast<const void*>(&initialize_var);
    slots_[slot::lookup_var] = reinterpret_cast<const void*>(&lookup_var);
}

ActiveHandler::ActiveHandler(ServiceHandler& handler) : previous_(active_handler) { active_handler = &handler; }
ActiveHandler::~ActiveHandler() { active_handler = previous_; }
ServiceHandler* ActiveHandler::current() { return active_handler; }

}  // namespace host

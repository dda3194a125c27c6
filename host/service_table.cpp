#include "host/service_table.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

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

Word HOST_STDCALL element_list_query(Address first) { return handler().element_list_query(first); }
Word HOST_STDCALL element_list_install(Address first, Word word) {
    return handler().element_list_install(first, word);
}
Word HOST_STDCALL element_list_initialize(Address first) { return handler().element_list_initialize(first); }
Word HOST_STDCALL element_list_update(Address first) { return handler().element_list_update(first); }
Word HOST_STDCALL element_list_generate(Address first, Word word) {
    return handler().element_list_generate(first, word);
}
Word HOST_STDCALL element_list_plot(Address first) { return handler().element_list_plot(first); }
Word HOST_STDCALL element_list_kill(Address first) { return handler().element_list_kill(first); }
Word HOST_STDCALL mouse_list_install(Address list, Address gauge, Address size) {
    return handler().mouse_list_install(list, gauge, size);
}
Word HOST_STDCALL mouse_list_register(Address list, Address gauge) {
    return handler().mouse_list_register(list, gauge);
}
Word HOST_STDCALL mouse_list_unregister(Address list, Address gauge) {
    return handler().mouse_list_unregister(list, gauge);
}
Word HOST_STDCALL trigger_key_event(Word event_id, Word value) {
    return handler().trigger_key_event(event_id, value);
}
Word HOST_STDCALL initialize_var(Address variable) { return handler().initialize_var(variable); }
Word HOST_STDCALL lookup_var(Address variable) { return handler().lookup_var(variable); }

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

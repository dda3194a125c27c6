// The host's service table, reached through ImportTable word 1. Each slot is a
// 32-bit stdcall function pointer; the slots a module does not use are kept as
// plain words so that every named service sits at its slot.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/gauge_records.h"

#pragma pack(push, 4)

struct HostServices {
    void* unused_0_23[24];
    GaugeError(GAUGE_CALL* element_list_query)(ElementHeader* first);                         // 24
    GaugeError(GAUGE_CALL* element_list_install)(ElementHeader* first, std::uint32_t word);   // 25
    GaugeError(GAUGE_CALL* element_list_initialize)(ElementHeader* first);                    // 26
    GaugeError(GAUGE_CALL* element_list_update)(ElementHeader* first);                        // 27
    GaugeError(GAUGE_CALL* element_list_generate)(ElementHeader* first, std::uint32_t word);  // 28
    GaugeError(GAUGE_CALL* element_list_plot)(ElementHeader* first);                          // 29
    void* unused_30;
    GaugeError(GAUGE_CALL* element_list_kill)(ElementHeader* first);                          // 31
    GaugeError(GAUGE_CALL* mouse_list_install)(MouseRect* list, GaugeHeader* gauge,
                                               void* background_size);                        // 32
    GaugeError(GAUGE_CALL* mouse_list_register)(MouseRect* list, GaugeHeader* gauge);         // 33
    GaugeError(GAUGE_CALL* mouse_list_unregister)(MouseRect* list, GaugeHeader* gauge);       // 34
    void* unused_35;
    GaugeError(GAUGE_CALL* trigger_key_event)(std::uint32_t event_id, std::uint32_t value);   // 36
    void* unused_37;
    GaugeError(GAUGE_CALL* initialize_var)(ModuleVariable* variable);                         // 38
    void* unused_39;
    GaugeError(GAUGE_CALL* lookup_var)(ModuleVariable* variable);                             // 40
};

#pragma pack(pop)

#define FRAME_SLOT(field, slot) \
    static_assert(offsetof(HostServices, field) == 4 * (slot), "HostServices::" #field " must be slot " #slot)

FRAME_SLOT(element_list_query, 24);
FRAME_SLOT(element_list_install, 25);
FRAME_SLOT(element_list_initialize, 26);
FRAME_SLOT(element_list_update, 27);
FRAME_SLOT(element_list_generate, 28);
FRAME_SLOT(element_list_plot, 29);
FRAME_SLOT(element_list_kill, 31);
FRAME_SLOT(mouse_list_install, 32);
FRAME_SLOT(mouse_list_register, 33);
FRAME_SLOT(mouse_list_unregister, 34);
FRAME_SLOT(trigger_key_event, 36);
FRAME_SLOT(initialize_var, 38);
FRAME_SLOT(lookup_var, 40);
static_assert(sizeof(HostServices) == 4 * 41);

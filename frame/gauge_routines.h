// The seven gauge routines of a header. Each forwards to the host service of
// its name with the gauge's first element and returns what its last service
// returned. A module instantiates the set for its own records:
//
//     extern GaugeHeader my_gauge;
//     extern MouseRect my_mouse_rects[];
//     using my_routines = frame::Routines610<my_gauge, my_mouse_rects>;
//     constinit GaugeHeader my_gauge = frame::gauge_header_610<my_routines>("name", my_elements, 100);
#pragma once

#include <cstdint>

#include "frame/module_exports.h"

namespace frame {

// Version 610 routines. Install hands the mouse rectangle list to the host and
// registers it; kill withdraws it before killing the elements. A gauge that
// keeps a module-level variable current names it as `refreshed`: initialize
// then calls initialize_var on it after the elements, update lookup_var.
template <GaugeHeader& gauge, MouseRect* mouse_rects, ModuleVariable* refreshed = nullptr>
struct Routines610 {
    static ElementHeader* first_element() { return gauge.element_list[0]; }

    static GaugeError GAUGE_CALL query() { return host().element_list_query(first_element()); }

    static GaugeError GAUGE_CALL install(std::uint32_t word) {
        host().element_list_install(first_element(), word);
        // The host stored the background's image record in word 15 of the
        // first element; the bitmap's size sits 4 bytes into that record.
        auto* background = reinterpret_cast<v610::StaticImageElement*>(first_element());
        void* background_size = static_cast<char*>(background->host_image) + 4;
        host().mouse_list_install(mouse_rects, &gauge, background_size);
        return host().mouse_list_register(mouse_rects, &gauge);
    }

    static GaugeError GAUGE_CALL initialize() {
        GaugeError result = host().element_list_initialize(first_element());
        if constexpr (refreshed != nullptr) result = host().initialize_var(refreshed);
        return result;
    }

    static GaugeError GAUGE_CALL update() {
        GaugeError result = host().element_list_update(first_element());
        if constexpr (refreshed != nullptr) result = host().lookup_var(refreshed);
        return result;
    }

    static GaugeError GAUGE_CALL generate(std::uint32_t word) {
        return host().element_list_generate(first_element(), word);
    }

    static GaugeError GAUGE_CALL draw() { return host().element_list_plot(first_element()); }

    static GaugeError GAUGE_CALL kill() {
        host().mouse_list_unregister(mouse_rects, &gauge);
        return host().element_list_kill(first_element());
    }
};

// Version 700 routines: the host takes the mouse list from header word 20,
// so the routines make no mouse-list calls.
template <GaugeHeader700& gauge>
struct Routines700 {
    static ElementHeader* first_element() { return gauge.header.element_list[0]; }

    static GaugeError GAUGE_CALL query() { return host().element_list_query(first_element()); }
    static GaugeError GAUGE_CALL install(std::uint32_t word) {
        return host().element_list_install(first_element(), word);
    }
    static GaugeError GAUGE_CALL initialize() { return host().element_list_initialize(first_element()); }
    static GaugeError GAUGE_CALL update() { return host().element_list_update(first_element()); }
    static GaugeError GAUGE_CALL generate(std::uint32_t word) {
        return host().element_list_generate(first_element(), word);
    }
    static GaugeError GAUGE_CALL draw() { return host().element_list_plot(first_element()); }
    static GaugeError GAUGE_CALL kill() { return host().element_list_kill(first_element()); }
};

template <class Routines>
constexpr GaugeHeader gauge_header_610(const char* name, ElementHeader** elements, std::uint32_t size_x_mm) {
    return {
        .version = 610,
        .name = name,
        .element_list = elements,
        .query = Routines::query,
        .install = Routines::install,
        .initialize = Routines::initialize,
        .update = Routines::update,
        .generate = Routines::generate,
        .draw = Routines::draw,
        .kill = Routines::kill,
        .size_x_mm = size_x_mm,
    };
}

template <class Routines>
constexpr GaugeHeader700 gauge_header_700(const char* name, ElementHeader** elements, std::uint32_t size_x_mm,
                                          MouseRect* mouse_rects, GaugeCallback callback) {
    return {
        .header =
            {
                .version = 700,
                .name = name,
                .element_list = elements,
                .query = Routines::query,
                .install = Routines::install,
                .initialize = Routines::initialize,
                .update = Routines::update,
                .generate = Routines::generate,
                .draw = Routines::draw,
                .kill = Routines::kill,
                .size_x_mm = size_x_mm,
                .mouse_rects = mouse_rects,
                .gauge_callback = callback,
            },
    };
}

}  // namespace frame

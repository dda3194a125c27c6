// What every gauge module exports, and the frame's access to the host.
//
// A module defines its gauge header and exports it with one line:
//     extern "C" { constinit LinkageRecord Linkage = frame::module_linkage(&my_gauge); }
// The frame itself defines ImportTable, the module init and deinit routines
// and, on Windows, the library entry point.
#pragma once

#include "frame/host_services.h"

extern "C" ImportTableRecord ImportTable;

namespace frame {

void GAUGE_CALL module_init();
void GAUGE_CALL module_deinit();

constexpr LinkageRecord module_linkage(GaugeHeader* gauge) {
    return {
        .key = 0x13,
        .module_init = module_init,
        .module_deinit = module_deinit,
        .reserved = {0, 0, 0},
        .gauge_table = {gauge, nullptr},
    };
}

// The service table the host wrote into ImportTable before calling any routine.
inline HostServices& host() { return *ImportTable.services; }

}  // namespace frame

// The classes CoCreateInstance makes, each by the DLL that serves it in
// process: an object with one reference, as the interface asked for, or
// E_NOINTERFACE with nothing made.
#pragma once

#include "platform/sim/include/ole32.h"

namespace winsim {

// The DirectSound 8 device object of CLSID_DirectSound8, waiting for
// Initialize (dsound).
HRESULT make_sound_device(REFIID interface_id, void** object);

// The filter graph manager of CLSID_FilterGraph (quartz).
HRESULT make_filter_graph(REFIID interface_id, void** object);

}  // namespace winsim

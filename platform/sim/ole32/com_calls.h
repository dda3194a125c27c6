// What the records of COM calls share, in ole32 and in the DLLs whose
// objects are COM objects (DirectSound, the filter graph): HRESULTs and
// GUIDs as the journal shows them, the error a planned fault gives.
#pragma once

#include "platform/sim/include/ole32.h"
#include "platform/sim/machine/call.h"

namespace winsim {

// An HRESULT as the journal shows it: 0x80070057, or 0 for S_OK; S_FALSE is 1.
Arg hresult_arg(HRESULT result);
// A GUID as the registry writes it: {3901CC3F-84B5-4FA4-BA35-AA8172B8A09B}.
Arg guid_arg(REFGUID guid);
// The error a planned fault gives an HRESULT function: the rule's, else E_FAIL.
HRESULT planned_hresult(const Call& call);

}  // namespace winsim

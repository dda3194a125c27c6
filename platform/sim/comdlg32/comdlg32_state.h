// The common dialogs' state on the machine: the error the last dialog
// left for CommDlgExtendedError. What each dialog is shown and answers is
// the control plane's modal queue.
#pragma once

#include "platform/sim/include/windows_types.h"
#include "platform/sim/machine/machine_state.h"

namespace winsim {

struct Comdlg32State {
    DWORD dialog_error = 0;  // what CommDlgExtendedError reports

    void reset() { dialog_error = 0; }
    static Comdlg32State& held(MachineState& machine);
};

using Comdlg32Lock = DllLock<Comdlg32State>;

}  // namespace winsim

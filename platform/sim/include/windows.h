// Simulated Windows API for the Linux build: the subset of names the modules
// and the host use, declared as Windows publishes them.
#pragma once

#include "platform/sim/include/windows_types.h"
#include "platform/sim/include/kernel32.h"
#include "platform/sim/include/user32.h"
#include "platform/sim/include/commdlg.h"
#include "platform/sim/include/winmm.h"
#include "platform/sim/include/shlwapi.h"
#include "platform/sim/include/ole32.h"
#include "platform/sim/include/dsound.h"
#include "platform/sim/include/oleaut32.h"
#include "platform/sim/include/dshow.h"

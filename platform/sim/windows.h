// Simulated Windows API for the Linux build: the subset of names the modules
// and the host use, declared as Windows publishes them.
#pragma once

#include "platform/sim/windows_types.h"
#include "platform/sim/kernel32.h"
#include "platform/sim/user32.h"
#include "platform/sim/commdlg.h"
#include "platform/sim/winmm.h"
#include "platform/sim/shlwapi.h"
#include "platform/sim/ole32.h"
#include "platform/sim/dsound.h"
#include "platform/sim/oleaut32.h"
#include "platform/sim/dshow.h"

// Multimedia functions (winmm): the multimedia timer.
#pragma once

#include "platform/sim/windows_types.h"

extern "C" {

// Milliseconds of the simulated machine's clock, as GetTickCount.
DWORD WINAPI timeGetTime();
}

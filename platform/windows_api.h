// The one header through which project code reaches the Windows API. The
// Windows build uses the real system headers; the Linux build uses the
// project's own simulated layer, which declares the same names in their
// published form and implements them over the host's simulated machine.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The open-file dialog and its error codes; lean headers leave them out.
#include <commdlg.h>
#include <cderr.h>
// The shell's path functions (PathRelativePathToA, PathFileExistsA, ...).
#include <shlwapi.h>
// Multimedia (MCI, the audio mixer, wave formats), COM and DirectSound,
// which lean headers leave out too.
#include <mmsystem.h>
#include <objbase.h>
#include <dsound.h>
// DirectShow's filter graph and its interfaces, without the safe-string
// header it would bring, which deprecates wsprintfA.
#ifndef NO_DSHOW_STRSAFE
#define NO_DSHOW_STRSAFE
#endif
#include <dshow.h>
#else
#include "platform/sim/include/windows.h"
#endif

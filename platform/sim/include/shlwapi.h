// Shell path functions (shlwapi).
#pragma once

#include "platform/sim/include/windows_types.h"

extern "C" {

BOOL WINAPI PathFileExistsA(LPCSTR path);
// FILE_ATTRIBUTE_DIRECTORY (0x10) for a folder, otherwise FALSE.
BOOL WINAPI PathIsDirectoryA(LPCSTR path);
// The path of `to` relative to `from` (each a folder when its attributes say
// FILE_ATTRIBUTE_DIRECTORY, else a file whose folder counts), such as
// ..\Music\a.wav or .\a.wav, into `path` of MAX_PATH characters. FALSE when
// the two have no common root (another drive).
BOOL WINAPI PathRelativePathToA(LPSTR path, LPCSTR from, DWORD from_attributes, LPCSTR to, DWORD to_attributes);
}

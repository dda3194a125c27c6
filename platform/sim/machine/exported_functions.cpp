// The table of the simulated functions a module's imports are pointed at on
// the Windows host. Every name listed here must be renamed by
// windows_host_names.h, which the layer is compiled with there; a name
// left out would be the real function, and the build stops.
#include "platform/sim/machine/exported_functions.h"

#include <cstdio>
#include <string_view>

#include "platform/sim/include/windows.h"

extern "C" {
FILE* __wrap_fopen(const char* name, const char* mode);
int __wrap_remove(const char* name);
int __wrap_rename(const char* old_name, const char* new_name);
void __wrap_exit(int status);
void __wrap__exit(int status);
void __wrap__Exit(int status);
}

namespace winsim {
namespace {

#define WINSIM_TEXT(name) #name
#define WINSIM_EXPANDED_TEXT(name) WINSIM_TEXT(name)

constexpr bool renamed(std::string_view expanded) { return expanded.starts_with("winsim_"); }

// Each function by its DLL and its Windows name, and the simulated one.
#define WINSIM_SIMULATED(library, function)                                                             \
    ExportedFunction{#library, #function, reinterpret_cast<void*>(&function)}

const ExportedFunction functions[] = {
    WINSIM_SIMULATED(kernel32, CreateFileA),
    WINSIM_SIMULATED(kernel32, ReadFile),
    WINSIM_SIMULATED(kernel32, WriteFile),
    WINSIM_SIMULATED(kernel32, GetFileSize),
    WINSIM_SIMULATED(kernel32, CloseHandle),
    WINSIM_SIMULATED(kernel32, CreateFileMappingA),
    WINSIM_SIMULATED(kernel32, MapViewOfFile),
    WINSIM_SIMULATED(kernel32, UnmapViewOfFile),
    WINSIM_SIMULATED(kernel32, CreateDirectoryA),
    WINSIM_SIMULATED(kernel32, RemoveDirectoryA),
    WINSIM_SIMULATED(kernel32, GetCurrentDirectoryA),
    WINSIM_SIMULATED(kernel32, SetCurrentDirectoryA),
    WINSIM_SIMULATED(kernel32, DeleteFileA),
    WINSIM_SIMULATED(kernel32, MoveFileExA),
    WINSIM_SIMULATED(kernel32, FlushFileBuffers),
    WINSIM_SIMULATED(kernel32, GetFileAttributesA),
    WINSIM_SIMULATED(kernel32, GetTempPathA),
    WINSIM_SIMULATED(kernel32, GetTempFileNameA),
    WINSIM_SIMULATED(kernel32, GetModuleFileNameA),
    WINSIM_SIMULATED(kernel32, GetLastError),
    WINSIM_SIMULATED(kernel32, SetLastError),
    WINSIM_SIMULATED(kernel32, FormatMessageA),
    WINSIM_SIMULATED(kernel32, MultiByteToWideChar),
    WINSIM_SIMULATED(kernel32, GetTickCount),
    WINSIM_SIMULATED(kernel32, FindResourceA),
    WINSIM_SIMULATED(kernel32, LoadResource),
    WINSIM_SIMULATED(kernel32, LockResource),
    WINSIM_SIMULATED(kernel32, SizeofResource),
    WINSIM_SIMULATED(kernel32, ExitProcess),
    WINSIM_SIMULATED(user32, MessageBoxA),
    WINSIM_SIMULATED(user32, RegisterClassA),
    WINSIM_SIMULATED(user32, UnregisterClassA),
    WINSIM_SIMULATED(user32, CreateWindowExA),
    WINSIM_SIMULATED(user32, DestroyWindow),
    WINSIM_SIMULATED(user32, IsWindow),
    WINSIM_SIMULATED(user32, UpdateWindow),
    WINSIM_SIMULATED(user32, DefWindowProcA),
    WINSIM_SIMULATED(user32, SendMessageA),
    WINSIM_SIMULATED(user32, PostMessageA),
    WINSIM_SIMULATED(user32, GetActiveWindow),
    WINSIM_SIMULATED(comdlg32, GetOpenFileNameA),
    WINSIM_SIMULATED(comdlg32, CommDlgExtendedError),
    WINSIM_SIMULATED(shlwapi, PathFileExistsA),
    WINSIM_SIMULATED(shlwapi, PathIsDirectoryA),
    WINSIM_SIMULATED(shlwapi, PathRelativePathToA),
    WINSIM_SIMULATED(winmm, mciSendStringA),
    WINSIM_SIMULATED(winmm, mciSendCommandA),
    WINSIM_SIMULATED(winmm, mciGetErrorStringA),
    WINSIM_SIMULATED(winmm, mixerGetNumDevs),
    WINSIM_SIMULATED(winmm, mixerOpen),
    WINSIM_SIMULATED(winmm, mixerClose),
    WINSIM_SIMULATED(winmm, mixerGetLineInfoA),
    WINSIM_SIMULATED(winmm, mixerGetLineControlsA),
    WINSIM_SIMULATED(winmm, mixerGetControlDetailsA),
    WINSIM_SIMULATED(winmm, mixerSetControlDetails),
    WINSIM_SIMULATED(winmm, timeGetTime),
    WINSIM_SIMULATED(ole32, CoInitialize),
    WINSIM_SIMULATED(ole32, CoInitializeEx),
    WINSIM_SIMULATED(ole32, CoUninitialize),
    WINSIM_SIMULATED(ole32, CoCreateInstance),
    WINSIM_SIMULATED(dsound, DirectSoundCreate8),
    // The C runtime's file and exit functions, as the Linux build wraps them at link time.
    ExportedFunction{"msvcrt", "fopen", reinterpret_cast<void*>(&__wrap_fopen)},
    ExportedFunction{"msvcrt", "remove", reinterpret_cast<void*>(&__wrap_remove)},
    ExportedFunction{"msvcrt", "rename", reinterpret_cast<void*>(&__wrap_rename)},
    ExportedFunction{"msvcrt", "exit", reinterpret_cast<void*>(&__wrap_exit)},
    ExportedFunction{"msvcrt", "_exit", reinterpret_cast<void*>(&__wrap__exit)},
    ExportedFunction{"msvcrt", "_Exit", reinterpret_cast<void*>(&__wrap__Exit)},
};

static_assert(renamed(WINSIM_EXPANDED_TEXT(CreateFileA)), "windows_host_names.h must rename CreateFileA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(ReadFile)), "windows_host_names.h must rename ReadFile");
static_assert(renamed(WINSIM_EXPANDED_TEXT(WriteFile)), "windows_host_names.h must rename WriteFile");
static_assert(renamed(WINSIM_EXPANDED_TEXT(GetFileSize)), "windows_host_names.h must rename GetFileSize");
static_assert(renamed(WINSIM_EXPANDED_TEXT(CloseHandle)), "windows_host_names.h must rename CloseHandle");
static_assert(renamed(WINSIM_EXPANDED_TEXT(CreateFileMappingA)), "windows_host_names.h must rename CreateFileMappingA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(MapViewOfFile)), "windows_host_names.h must rename MapViewOfFile");
static_assert(renamed(WINSIM_EXPANDED_TEXT(UnmapViewOfFile)), "windows_host_names.h must rename UnmapViewOfFile");
static_assert(renamed(WINSIM_EXPANDED_TEXT(CreateDirectoryA)), "windows_host_names.h must rename CreateDirectoryA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(RemoveDirectoryA)), "windows_host_names.h must rename RemoveDirectoryA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(GetCurrentDirectoryA)), "windows_host_names.h must rename GetCurrentDirectoryA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(SetCurrentDirectoryA)), "windows_host_names.h must rename SetCurrentDirectoryA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(DeleteFileA)), "windows_host_names.h must rename DeleteFileA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(MoveFileExA)), "windows_host_names.h must rename MoveFileExA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(FlushFileBuffers)), "windows_host_names.h must rename FlushFileBuffers");
static_assert(renamed(WINSIM_EXPANDED_TEXT(GetFileAttributesA)), "windows_host_names.h must rename GetFileAttributesA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(GetTempPathA)), "windows_host_names.h must rename GetTempPathA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(GetTempFileNameA)), "windows_host_names.h must rename GetTempFileNameA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(GetModuleFileNameA)), "windows_host_names.h must rename GetModuleFileNameA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(GetLastError)), "windows_host_names.h must rename GetLastError");
static_assert(renamed(WINSIM_EXPANDED_TEXT(SetLastError)), "windows_host_names.h must rename SetLastError");
static_assert(renamed(WINSIM_EXPANDED_TEXT(FormatMessageA)), "windows_host_names.h must rename FormatMessageA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(MultiByteToWideChar)), "windows_host_names.h must rename MultiByteToWideChar");
static_assert(renamed(WINSIM_EXPANDED_TEXT(GetTickCount)), "windows_host_names.h must rename GetTickCount");
static_assert(renamed(WINSIM_EXPANDED_TEXT(FindResourceA)), "windows_host_names.h must rename FindResourceA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(LoadResource)), "windows_host_names.h must rename LoadResource");
static_assert(renamed(WINSIM_EXPANDED_TEXT(LockResource)), "windows_host_names.h must rename LockResource");
static_assert(renamed(WINSIM_EXPANDED_TEXT(SizeofResource)), "windows_host_names.h must rename SizeofResource");
static_assert(renamed(WINSIM_EXPANDED_TEXT(ExitProcess)), "windows_host_names.h must rename ExitProcess");
static_assert(renamed(WINSIM_EXPANDED_TEXT(MessageBoxA)), "windows_host_names.h must rename MessageBoxA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(RegisterClassA)), "windows_host_names.h must rename RegisterClassA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(UnregisterClassA)), "windows_host_names.h must rename UnregisterClassA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(CreateWindowExA)), "windows_host_names.h must rename CreateWindowExA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(DestroyWindow)), "windows_host_names.h must rename DestroyWindow");
static_assert(renamed(WINSIM_EXPANDED_TEXT(IsWindow)), "windows_host_names.h must rename IsWindow");
static_assert(renamed(WINSIM_EXPANDED_TEXT(UpdateWindow)), "windows_host_names.h must rename UpdateWindow");
static_assert(renamed(WINSIM_EXPANDED_TEXT(DefWindowProcA)), "windows_host_names.h must rename DefWindowProcA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(SendMessageA)), "windows_host_names.h must rename SendMessageA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(PostMessageA)), "windows_host_names.h must rename PostMessageA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(GetActiveWindow)), "windows_host_names.h must rename GetActiveWindow");
static_assert(renamed(WINSIM_EXPANDED_TEXT(GetOpenFileNameA)), "windows_host_names.h must rename GetOpenFileNameA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(CommDlgExtendedError)), "windows_host_names.h must rename CommDlgExtendedError");
static_assert(renamed(WINSIM_EXPANDED_TEXT(PathFileExistsA)), "windows_host_names.h must rename PathFileExistsA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(PathIsDirectoryA)), "windows_host_names.h must rename PathIsDirectoryA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(PathRelativePathToA)), "windows_host_names.h must rename PathRelativePathToA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(mciSendStringA)), "windows_host_names.h must rename mciSendStringA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(mciSendCommandA)), "windows_host_names.h must rename mciSendCommandA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(mciGetErrorStringA)), "windows_host_names.h must rename mciGetErrorStringA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(mixerGetNumDevs)), "windows_host_names.h must rename mixerGetNumDevs");
static_assert(renamed(WINSIM_EXPANDED_TEXT(mixerOpen)), "windows_host_names.h must rename mixerOpen");
static_assert(renamed(WINSIM_EXPANDED_TEXT(mixerClose)), "windows_host_names.h must rename mixerClose");
static_assert(renamed(WINSIM_EXPANDED_TEXT(mixerGetLineInfoA)), "windows_host_names.h must rename mixerGetLineInfoA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(mixerGetLineControlsA)), "windows_host_names.h must rename mixerGetLineControlsA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(mixerGetControlDetailsA)), "windows_host_names.h must rename mixerGetControlDetailsA");
static_assert(renamed(WINSIM_EXPANDED_TEXT(mixerSetControlDetails)), "windows_host_names.h must rename mixerSetControlDetails");
static_assert(renamed(WINSIM_EXPANDED_TEXT(timeGetTime)), "windows_host_names.h must rename timeGetTime");
static_assert(renamed(WINSIM_EXPANDED_TEXT(CoInitialize)), "windows_host_names.h must rename CoInitialize");
static_assert(renamed(WINSIM_EXPANDED_TEXT(CoInitializeEx)), "windows_host_names.h must rename CoInitializeEx");
static_assert(renamed(WINSIM_EXPANDED_TEXT(CoUninitialize)), "windows_host_names.h must rename CoUninitialize");
static_assert(renamed(WINSIM_EXPANDED_TEXT(CoCreateInstance)), "windows_host_names.h must rename CoCreateInstance");
static_assert(renamed(WINSIM_EXPANDED_TEXT(DirectSoundCreate8)), "windows_host_names.h must rename DirectSoundCreate8");

}  // namespace

std::span<const ExportedFunction> exported_functions() { return functions; }

}  // namespace winsim

// The simulated layer as the Windows host carries it: compiled with this
// header first, its functions and constants take names of their own
// (winsim_CreateFileA), so that they stand beside the real ones the host
// itself calls. The host reaches them only through the table of
// exported_functions.h, which points a module's imports at them. A Windows
// name the layer calls but does not carry here (PostMessageA, to a real
// window) keeps its name and is the real function; the window and resource
// functions journal a call and leave the work to the real ones.
#pragma once

// kernel32
#define CreateFileA winsim_CreateFileA
#define ReadFile winsim_ReadFile
#define WriteFile winsim_WriteFile
#define GetFileSize winsim_GetFileSize
#define CloseHandle winsim_CloseHandle
#define CreateFileMappingA winsim_CreateFileMappingA
#define MapViewOfFile winsim_MapViewOfFile
#define UnmapViewOfFile winsim_UnmapViewOfFile
#define CreateDirectoryA winsim_CreateDirectoryA
#define RemoveDirectoryA winsim_RemoveDirectoryA
#define GetCurrentDirectoryA winsim_GetCurrentDirectoryA
#define SetCurrentDirectoryA winsim_SetCurrentDirectoryA
#define DeleteFileA winsim_DeleteFileA
#define MoveFileExA winsim_MoveFileExA
#define FlushFileBuffers winsim_FlushFileBuffers
#define GetFileAttributesA winsim_GetFileAttributesA
#define GetTempPathA winsim_GetTempPathA
#define GetTempFileNameA winsim_GetTempFileNameA
#define GetModuleFileNameA winsim_GetModuleFileNameA
#define GetLastError winsim_GetLastError
#define SetLastError winsim_SetLastError
#define FormatMessageA winsim_FormatMessageA
#define MultiByteToWideChar winsim_MultiByteToWideChar
#define GetTickCount winsim_GetTickCount
#define FindResourceA winsim_FindResourceA
#define LoadResource winsim_LoadResource
#define LockResource winsim_LockResource
#define SizeofResource winsim_SizeofResource
#define ExitProcess winsim_ExitProcess
// user32
#define MessageBoxA winsim_MessageBoxA
#define RegisterClassA winsim_RegisterClassA
#define UnregisterClassA winsim_UnregisterClassA
#define CreateWindowExA winsim_CreateWindowExA
#define DestroyWindow winsim_DestroyWindow
#define IsWindow winsim_IsWindow
#define UpdateWindow winsim_UpdateWindow
#define DefWindowProcA winsim_DefWindowProcA
#define SendMessageA winsim_SendMessageA
#define PostMessageA winsim_PostMessageA
#define GetActiveWindow winsim_GetActiveWindow
// comdlg32
#define GetOpenFileNameA winsim_GetOpenFileNameA
#define CommDlgExtendedError winsim_CommDlgExtendedError
// shlwapi
#define PathFileExistsA winsim_PathFileExistsA
#define PathIsDirectoryA winsim_PathIsDirectoryA
#define PathRelativePathToA winsim_PathRelativePathToA
// winmm
#define mciSendStringA winsim_mciSendStringA
#define mciSendCommandA winsim_mciSendCommandA
#define mciGetErrorStringA winsim_mciGetErrorStringA
#define mixerGetNumDevs winsim_mixerGetNumDevs
#define mixerOpen winsim_mixerOpen
#define mixerClose winsim_mixerClose
#define mixerGetLineInfoA winsim_mixerGetLineInfoA
#define mixerGetLineControlsA winsim_mixerGetLineControlsA
#define mixerGetControlDetailsA winsim_mixerGetControlDetailsA
#define mixerSetControlDetails winsim_mixerSetControlDetails
#define timeGetTime winsim_timeGetTime
// ole32
#define CoInitialize winsim_CoInitialize
#define CoInitializeEx winsim_CoInitializeEx
#define CoUninitialize winsim_CoUninitialize
#define CoCreateInstance winsim_CoCreateInstance
// dsound
#define DirectSoundCreate8 winsim_DirectSoundCreate8
// the class and interface identifiers the layer defines
#define CLSID_FilterGraph winsim_CLSID_FilterGraph
#define IID_IFilterGraph winsim_IID_IFilterGraph
#define IID_IGraphBuilder winsim_IID_IGraphBuilder
#define IID_IMediaControl winsim_IID_IMediaControl
#define IID_IMediaEvent winsim_IID_IMediaEvent
#define IID_IMediaEventEx winsim_IID_IMediaEventEx
#define IID_IMediaSeeking winsim_IID_IMediaSeeking
#define IID_IBasicAudio winsim_IID_IBasicAudio
#define IID_IVideoWindow winsim_IID_IVideoWindow
#define TIME_FORMAT_NONE winsim_TIME_FORMAT_NONE
#define TIME_FORMAT_MEDIA_TIME winsim_TIME_FORMAT_MEDIA_TIME
#define CLSID_DirectSound winsim_CLSID_DirectSound
#define CLSID_DirectSound8 winsim_CLSID_DirectSound8
#define IID_IDirectSound winsim_IID_IDirectSound
#define IID_IDirectSound8 winsim_IID_IDirectSound8
#define IID_IDirectSoundBuffer winsim_IID_IDirectSoundBuffer
#define DSDEVID_DefaultPlayback winsim_DSDEVID_DefaultPlayback
#define IID_IUnknown winsim_IID_IUnknown
#define IID_IDispatch winsim_IID_IDispatch

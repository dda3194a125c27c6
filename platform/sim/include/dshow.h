// DirectShow (quartz): the filter graph manager's interfaces that a media
// player reaches through COM, as the Windows headers declare them for C++
// (classes of pure virtual stdcall methods in vtable order, see ole32.h):
// IGraphBuilder (after IFilterGraph's methods), IMediaControl, IMediaEvent
// and IMediaEventEx, IMediaSeeking, IBasicAudio and IVideoWindow; the class
// and interface GUIDs, the event codes, the seeking flags and the results a
// graph gives. The filters and pins behind a graph are only named.
#pragma once

#include "platform/sim/include/ole32.h"
#include "platform/sim/include/oleaut32.h"
#include "platform/sim/include/windows_types.h"

// -- types
typedef LONGLONG REFERENCE_TIME;  // 100-nanosecond units
typedef double REFTIME;           // seconds
typedef LONG OAFilterState;
typedef LONG_PTR OAHWND;
typedef LONG_PTR OAEVENT;

#define OATRUE (-1)
#define OAFALSE (0)

typedef enum _FilterState {
    State_Stopped = 0,
    State_Paused = 1,
    State_Running = 2,
} FILTER_STATE;

struct IBaseFilter;
struct IPin;
struct IEnumFilters;
struct _AMMediaType;
typedef _AMMediaType AM_MEDIA_TYPE;

// -- GUIDs
extern "C" const CLSID CLSID_FilterGraph;
extern "C" const IID IID_IFilterGraph;
extern "C" const IID IID_IGraphBuilder;
extern "C" const IID IID_IMediaControl;
extern "C" const IID IID_IMediaEvent;
extern "C" const IID IID_IMediaEventEx;
extern "C" const IID IID_IMediaSeeking;
extern "C" const IID IID_IBasicAudio;
extern "C" const IID IID_IVideoWindow;
extern "C" const GUID TIME_FORMAT_NONE;
extern "C" const GUID TIME_FORMAT_MEDIA_TIME;

// -- event codes (evcode.h)
#define EC_COMPLETE 0x01
#define EC_USERABORT 0x02
#define EC_ERRORABORT 0x03
#define EC_TIME 0x04
#define EC_REPAINT 0x05
#define EC_STREAM_ERROR_STOPPED 0x06
#define EC_STREAM_ERROR_STILLPLAYING 0x07
#define EC_ERROR_STILLPLAYING 0x08
#define EC_PALETTE_CHANGED 0x09
#define EC_VIDEO_SIZE_CHANGED 0x0A
#define EC_QUALITY_CHANGE 0x0B
#define EC_SHUTTING_DOWN 0x0C
#define EC_CLOCK_CHANGED 0x0D
#define EC_PAUSED 0x0E
#define EC_USER 0x8000

// IMediaEventEx::SetNotifyFlags: events are queued but no message is posted.
#define AM_MEDIAEVENT_NONOTIFY 0x01

// -- seeking (IMediaSeeking::SetPositions and GetCapabilities)
typedef enum AM_SEEKING_SeekingFlags {
    AM_SEEKING_NoPositioning = 0x0,
    AM_SEEKING_AbsolutePositioning = 0x1,
    AM_SEEKING_RelativePositioning = 0x2,
    AM_SEEKING_IncrementalPositioning = 0x3,
    AM_SEEKING_PositioningBitsMask = 0x3,
    AM_SEEKING_SeekToKeyFrame = 0x4,
    AM_SEEKING_ReturnTime = 0x8,
    AM_SEEKING_Segment = 0x10,
    AM_SEEKING_NoFlush = 0x20,
} AM_SEEKING_SEEKING_FLAGS;

typedef enum AM_SEEKING_SeekingCapabilities {
    AM_SEEKING_CanSeekAbsolute = 0x1,
    AM_SEEKING_CanSeekForwards = 0x2,
    AM_SEEKING_CanSeekBackwards = 0x4,
    AM_SEEKING_CanGetCurrentPos = 0x8,
    AM_SEEKING_CanGetStopPos = 0x10,
    AM_SEEKING_CanGetDuration = 0x20,
    AM_SEEKING_CanPlayBackwards = 0x40,
    AM_SEEKING_CanDoSegments = 0x80,
    AM_SEEKING_Source = 0x100,
} AM_SEEKING_SEEKING_CAPABILITIES;

// -- results (vfwmsgs.h)
#define VFW_S_STATE_INTERMEDIATE (static_cast<HRESULT>(0x00040237L))
#define VFW_S_PARTIAL_RENDER (static_cast<HRESULT>(0x00040242L))
#define VFW_S_AUDIO_NOT_RENDERED (static_cast<HRESULT>(0x00040258L))
#define VFW_E_NOT_CONNECTED (static_cast<HRESULT>(0x80040209L))
#define VFW_E_NOT_FOUND (static_cast<HRESULT>(0x80040216L))
#define VFW_E_CANNOT_CONNECT (static_cast<HRESULT>(0x80040217L))
#define VFW_E_CANNOT_RENDER (static_cast<HRESULT>(0x80040218L))
#define VFW_E_NOT_STOPPED (static_cast<HRESULT>(0x80040224L))
#define VFW_E_NOT_PAUSED (static_cast<HRESULT>(0x80040225L))
#define VFW_E_NOT_RUNNING (static_cast<HRESULT>(0x80040226L))
#define VFW_E_WRONG_STATE (static_cast<HRESULT>(0x80040227L))
#define VFW_E_INVALID_FILE_FORMAT (static_cast<HRESULT>(0x8004022FL))
#define VFW_E_UNKNOWN_FILE_TYPE (static_cast<HRESULT>(0x80040240L))
#define VFW_E_CANNOT_LOAD_SOURCE_FILTER (static_cast<HRESULT>(0x80040241L))
#define VFW_E_FILE_TOO_SHORT (static_cast<HRESULT>(0x80040243L))
#define VFW_E_NO_AUDIO_HARDWARE (static_cast<HRESULT>(0x80040256L))
#define VFW_E_NO_TIME_FORMAT (static_cast<HRESULT>(0x80040261L))
#define VFW_E_UNSUPPORTED_STREAM (static_cast<HRESULT>(0x80040265L))
#define VFW_E_TIME_EXPIRED (static_cast<HRESULT>(0x8004027FL))

// -- interfaces
struct IFilterGraph : public IUnknown {
    virtual HRESULT WINAPI AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
    virtual HRESULT WINAPI RemoveFilter(IBaseFilter* filter) = 0;
    virtual HRESULT WINAPI EnumFilters(IEnumFilters** filters) = 0;
    virtual HRESULT WINAPI FindFilterByName(LPCWSTR name, IBaseFilter** filter) = 0;
    virtual HRESULT WINAPI ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* media_type) = 0;
    virtual HRESULT WINAPI Reconnect(IPin* pin) = 0;
    virtual HRESULT WINAPI Disconnect(IPin* pin) = 0;
    virtual HRESULT WINAPI SetDefaultSyncSource() = 0;
};

struct IGraphBuilder : public IFilterGraph {
    virtual HRESULT WINAPI Connect(IPin* output, IPin* input) = 0;
    virtual HRESULT WINAPI Render(IPin* output) = 0;
    virtual HRESULT WINAPI RenderFile(LPCWSTR file, LPCWSTR play_list) = 0;
    virtual HRESULT WINAPI AddSourceFilter(LPCWSTR file, LPCWSTR filter_name, IBaseFilter** filter) = 0;
    virtual HRESULT WINAPI SetLogFile(DWORD_PTR file) = 0;
    virtual HRESULT WINAPI Abort() = 0;
    virtual HRESULT WINAPI ShouldOperationContinue() = 0;
};

struct IMediaControl : public IDispatch {
    virtual HRESULT WINAPI Run() = 0;
    virtual HRESULT WINAPI Pause() = 0;
    virtual HRESULT WINAPI Stop() = 0;
    virtual HRESULT WINAPI GetState(LONG timeout_ms, OAFilterState* state) = 0;
    virtual HRESULT WINAPI RenderFile(BSTR file) = 0;
    virtual HRESULT WINAPI AddSourceFilter(BSTR file, IDispatch** filter) = 0;
    virtual HRESULT WINAPI get_FilterCollection(IDispatch** filters) = 0;
    virtual HRESULT WINAPI get_RegFilterCollection(IDispatch** filters) = 0;
    virtual HRESULT WINAPI StopWhenReady() = 0;
};

struct IMediaEvent : public IDispatch {
    virtual HRESULT WINAPI GetEventHandle(OAEVENT* event) = 0;
    virtual HRESULT WINAPI GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeout_ms) = 0;
    virtual HRESULT WINAPI WaitForCompletion(LONG timeout_ms, LONG* code) = 0;
    virtual HRESULT WINAPI CancelDefaultHandling(LONG code) = 0;
    virtual HRESULT WINAPI RestoreDefaultHandling(LONG code) = 0;
    virtual HRESULT WINAPI FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
};

struct IMediaEventEx : public IMediaEvent {
    virtual HRESULT WINAPI SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instance_data) = 0;
    virtual HRESULT WINAPI SetNotifyFlags(LONG no_notify_flags) = 0;
    virtual HRESULT WINAPI GetNotifyFlags(LONG* no_notify_flags) = 0;
};

struct IMediaSeeking : public IUnknown {
    virtual HRESULT WINAPI GetCapabilities(DWORD* capabilities) = 0;
    virtual HRESULT WINAPI CheckCapabilities(DWORD* capabilities) = 0;
    virtual HRESULT WINAPI IsFormatSupported(const GUID* format) = 0;
    virtual HRESULT WINAPI QueryPreferredFormat(GUID* format) = 0;
    virtual HRESULT WINAPI GetTimeFormat(GUID* format) = 0;
    virtual HRESULT WINAPI IsUsingTimeFormat(const GUID* format) = 0;
    virtual HRESULT WINAPI SetTimeFormat(const GUID* format) = 0;
    virtual HRESULT WINAPI GetDuration(LONGLONG* duration) = 0;
    virtual HRESULT WINAPI GetStopPosition(LONGLONG* stop) = 0;
    virtual HRESULT WINAPI GetCurrentPosition(LONGLONG* current) = 0;
    virtual HRESULT WINAPI ConvertTimeFormat(LONGLONG* target, const GUID* target_format, LONGLONG source,
                                             const GUID* source_format) = 0;
    virtual HRESULT WINAPI SetPositions(LONGLONG* current, DWORD current_flags, LONGLONG* stop,
                                        DWORD stop_flags) = 0;
    virtual HRESULT WINAPI GetPositions(LONGLONG* current, LONGLONG* stop) = 0;
    virtual HRESULT WINAPI GetAvailable(LONGLONG* earliest, LONGLONG* latest) = 0;
    virtual HRESULT WINAPI SetRate(double rate) = 0;
    virtual HRESULT WINAPI GetRate(double* rate) = 0;
    virtual HRESULT WINAPI GetPreroll(LONGLONG* preroll) = 0;
};

struct IBasicAudio : public IDispatch {
    virtual HRESULT WINAPI put_Volume(LONG volume) = 0;
    virtual HRESULT WINAPI get_Volume(LONG* volume) = 0;
    virtual HRESULT WINAPI put_Balance(LONG balance) = 0;
    virtual HRESULT WINAPI get_Balance(LONG* balance) = 0;
};

struct IVideoWindow : public IDispatch {
    virtual HRESULT WINAPI put_Caption(BSTR caption) = 0;
    virtual HRESULT WINAPI get_Caption(BSTR* caption) = 0;
    virtual HRESULT WINAPI put_WindowStyle(LONG style) = 0;
    virtual HRESULT WINAPI get_WindowStyle(LONG* style) = 0;
    virtual HRESULT WINAPI put_WindowStyleEx(LONG style) = 0;
    virtual HRESULT WINAPI get_WindowStyleEx(LONG* style) = 0;
    virtual HRESULT WINAPI put_AutoShow(LONG auto_show) = 0;
    virtual HRESULT WINAPI get_AutoShow(LONG* auto_show) = 0;
    virtual HRESULT WINAPI put_WindowState(LONG state) = 0;
    virtual HRESULT WINAPI get_WindowState(LONG* state) = 0;
    virtual HRESULT WINAPI put_BackgroundPalette(LONG background_palette) = 0;
    virtual HRESULT WINAPI get_BackgroundPalette(LONG* background_palette) = 0;
    virtual HRESULT WINAPI put_Visible(LONG visible) = 0;
    virtual HRESULT WINAPI get_Visible(LONG* visible) = 0;
    virtual HRESULT WINAPI put_Left(LONG left) = 0;
    virtual HRESULT WINAPI get_Left(LONG* left) = 0;
    virtual HRESULT WINAPI put_Width(LONG width) = 0;
    virtual HRESULT WINAPI get_Width(LONG* width) = 0;
    virtual HRESULT WINAPI put_Top(LONG top) = 0;
    virtual HRESULT WINAPI get_Top(LONG* top) = 0;
    virtual HRESULT WINAPI put_Height(LONG height) = 0;
    virtual HRESULT WINAPI get_Height(LONG* height) = 0;
    virtual HRESULT WINAPI put_Owner(OAHWND owner) = 0;
    virtual HRESULT WINAPI get_Owner(OAHWND* owner) = 0;
    virtual HRESULT WINAPI put_MessageDrain(OAHWND drain) = 0;
    virtual HRESULT WINAPI get_MessageDrain(OAHWND* drain) = 0;
    virtual HRESULT WINAPI get_BorderColor(LONG* color) = 0;
    virtual HRESULT WINAPI put_BorderColor(LONG color) = 0;
    virtual HRESULT WINAPI get_FullScreenMode(LONG* full_screen) = 0;
    virtual HRESULT WINAPI put_FullScreenMode(LONG full_screen) = 0;
    virtual HRESULT WINAPI SetWindowForeground(LONG focus) = 0;
    virtual HRESULT WINAPI NotifyOwnerMessage(OAHWND window, LONG message, LONG_PTR wparam, LONG_PTR lparam) = 0;
    virtual HRESULT WINAPI SetWindowPosition(LONG left, LONG top, LONG width, LONG height) = 0;
    virtual HRESULT WINAPI GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) = 0;
    virtual HRESULT WINAPI GetMinIdealImageSize(LONG* width, LONG* height) = 0;
    virtual HRESULT WINAPI GetMaxIdealImageSize(LONG* width, LONG* height) = 0;
    virtual HRESULT WINAPI GetRestorePosition(LONG* left, LONG* top, LONG* width, LONG* height) = 0;
    virtual HRESULT WINAPI HideCursor(LONG hide) = 0;
    virtual HRESULT WINAPI IsCursorHidden(LONG* hidden) = 0;
};

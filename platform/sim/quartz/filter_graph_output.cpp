// What the filter graph renders to: IBasicAudio, the volume and balance of
// its sound renderer (hundredths of a decibel, -10000 silence to 0 full
// volume; balance -10000 left to 10000 right), which a graph with nothing
// rendered does not have (E_NOTIMPL); and IVideoWindow, which with no video
// renderer in the graph refuses every call with E_NOINTERFACE, as a real
// graph playing a sound file does.
#include "platform/sim/machine/machine_state.h"
#include "platform/sim/quartz/filter_graph.h"

namespace winsim::filter_graph {

// -- IBasicAudio

HRESULT BasicAudio::put(const char* name, LONG value, LONG least, LONG most, std::int32_t MediaGraphRecord::*field,
                        const void* caller) {
    Call call(method(name).c_str(), {arg::handle(this), arg::number(value)}, Errors::own, caller);
    if (call.injected()) return failed(call, planned_hresult(call));
    MachineLock machine;
    MediaGraphRecord& record = data().record;
    if (record.files.empty()) return failed(call, E_NOTIMPL);
    if (value < least || value > most) return failed(call, E_INVALIDARG);
    record.*field = static_cast<std::int32_t>(value);
    return succeeded(call);
}

HRESULT BasicAudio::get(const char* name, LONG* value, std::int32_t MediaGraphRecord::*field, const void* caller) {
    Call call(method(name).c_str(), {arg::handle(this)}, Errors::own, caller);
    if (call.injected()) return failed(call, planned_hresult(call));
    if (value == nullptr) return failed(call, E_POINTER);
    MachineLock machine;
    const MediaGraphRecord& record = data().record;
    if (record.files.empty()) return failed(call, E_NOTIMPL);
    *value = record.*field;
    return call.returns(S_OK, {hresult_arg(S_OK), arg::number(*value)});
}

HRESULT WINAPI BasicAudio::put_Volume(LONG volume) {
    return put("put_Volume", volume, -10000, 0, &MediaGraphRecord::volume, __builtin_return_address(0));
}

HRESULT WINAPI BasicAudio::get_Volume(LONG* volume) {
    return get("get_Volume", volume, &MediaGraphRecord::volume, __builtin_return_address(0));
}

HRESULT WINAPI BasicAudio::put_Balance(LONG balance) {
    return put("put_Balance", balance, -10000, 10000, &MediaGraphRecord::balance, __builtin_return_address(0));
}

HRESULT WINAPI BasicAudio::get_Balance(LONG* balance) {
    return get("get_Balance", balance, &MediaGraphRecord::balance, __builtin_return_address(0));
}

// -- IVideoWindow

HRESULT VideoWindow::refuse(const char* name, std::initializer_list<Arg> arguments, const void* caller) {
    Call call(method(name).c_str(), arguments, Errors::own, caller);
    if (call.injected()) return failed(call, planned_hresult(call));
    return failed(call, E_NOINTERFACE);
}

namespace {

Arg window_arg(OAHWND window) { return arg::handle(static_cast<std::uintptr_t>(window)); }
Arg style_arg(LONG style) { return arg::hex(static_cast<std::uint32_t>(style)); }

}  // namespace

#define VIDEO_PUT(method_name, argument)                                                                      \
    HRESULT WINAPI VideoWindow::method_name(LONG value) {                                                     \
        return refuse(#method_name, {arg::handle(this), argument(value)}, __builtin_return_address(0));      \
    }
#define VIDEO_GET(method_name, type)                                                                          \
    HRESULT WINAPI VideoWindow::method_name(type* value) {                                                    \
        if (value != nullptr) *value = 0;                                                                     \
        return refuse(#method_name, {arg::handle(this)}, __builtin_return_address(0));                        \
    }

VIDEO_PUT(put_WindowStyle, style_arg)
VIDEO_GET(get_WindowStyle, LONG)
VIDEO_PUT(put_WindowStyleEx, style_arg)
VIDEO_GET(get_WindowStyleEx, LONG)
VIDEO_PUT(put_AutoShow, arg::number)
VIDEO_GET(get_AutoShow, LONG)
VIDEO_PUT(put_WindowState, arg::number)
VIDEO_GET(get_WindowState, LONG)
VIDEO_PUT(put_BackgroundPalette, arg::number)
VIDEO_GET(get_BackgroundPalette, LONG)
VIDEO_PUT(put_Visible, arg::number)
VIDEO_GET(get_Visible, LONG)
VIDEO_PUT(put_Left, arg::number)
VIDEO_GET(get_Left, LONG)
VIDEO_PUT(put_Width, arg::number)
VIDEO_GET(get_Width, LONG)
VIDEO_PUT(put_Top, arg::number)
VIDEO_GET(get_Top, LONG)
VIDEO_PUT(put_Height, arg::number)
VIDEO_GET(get_Height, LONG)
VIDEO_GET(get_Owner, OAHWND)
VIDEO_GET(get_MessageDrain, OAHWND)
VIDEO_GET(get_BorderColor, LONG)
VIDEO_PUT(put_BorderColor, style_arg)
VIDEO_GET(get_FullScreenMode, LONG)
VIDEO_PUT(put_FullScreenMode, arg::number)
VIDEO_PUT(SetWindowForeground, arg::number)
VIDEO_PUT(HideCursor, arg::number)
VIDEO_GET(IsCursorHidden, LONG)

#undef VIDEO_PUT
#undef VIDEO_GET

HRESULT WINAPI VideoWindow::put_Caption(BSTR caption) {
    return refuse("put_Caption", {arg::handle(this), arg::wide(caption, 32767)}, __builtin_return_address(0));
}

HRESULT WINAPI VideoWindow::get_Caption(BSTR* caption) {
    if (caption != nullptr) *caption = nullptr;
    return refuse("get_Caption", {arg::handle(this)}, __builtin_return_address(0));
}

HRESULT WINAPI VideoWindow::put_Owner(OAHWND owner) {
    return refuse("put_Owner", {arg::handle(this), window_arg(owner)}, __builtin_return_address(0));
}

HRESULT WINAPI VideoWindow::put_MessageDrain(OAHWND drain) {
    return refuse("put_MessageDrain", {arg::handle(this), window_arg(drain)}, __builtin_return_address(0));
}

HRESULT WINAPI VideoWindow::NotifyOwnerMessage(OAHWND window, LONG message, LONG_PTR wparam, LONG_PTR lparam) {
    return refuse("NotifyOwnerMessage",
                  {arg::handle(this), window_arg(window), arg::hex(static_cast<std::uint32_t>(message)),
                   arg::hex(static_cast<std::uintptr_t>(wparam)), arg::hex(static_cast<std::uintptr_t>(lparam))},
                  __builtin_return_address(0));
}

HRESULT WINAPI VideoWindow::SetWindowPosition(LONG left, LONG top, LONG width, LONG height) {
    return refuse("SetWindowPosition",
                  {arg::handle(this), arg::number(left), arg::number(top), arg::number(width), arg::number(height)},
                  __builtin_return_address(0));
}

namespace {

void clear(std::initializer_list<LONG*> values) {
    for (LONG* value : values)
        if (value != nullptr) *value = 0;
}

}  // namespace

HRESULT WINAPI VideoWindow::GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) {
    clear({left, top, width, height});
    return refuse("GetWindowPosition", {arg::handle(this)}, __builtin_return_address(0));
}

HRESULT WINAPI VideoWindow::GetMinIdealImageSize(LONG* width, LONG* height) {
    clear({width, height});
    return refuse("GetMinIdealImageSize", {arg::handle(this)}, __builtin_return_address(0));
}

HRESULT WINAPI VideoWindow::GetMaxIdealImageSize(LONG* width, LONG* height) {
    clear({width, height});
    return refuse("GetMaxIdealImageSize", {arg::handle(this)}, __builtin_return_address(0));
}

HRESULT WINAPI VideoWindow::GetRestorePosition(LONG* left, LONG* top, LONG* width, LONG* height) {
    clear({left, top, width, height});
    return refuse("GetRestorePosition", {arg::handle(this)}, __builtin_return_address(0));
}

}  // namespace winsim::filter_graph

// Window classes, windows and message queues. Windows are never shown: the
// modules use them to receive messages (a media player's notifications), so
// what matters is that a posted message reaches the window procedure through
// the message loop of the thread that created the window. The panel window
// that GetActiveWindow gives exists only as a handle: it takes messages and
// drops them.
#include <string>
#include <vector>

#include "platform/sim/include/kernel32.h"
#include "platform/sim/include/user32.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/machine.h"
#include "platform/sim/user32/window_manager.h"

namespace winsim {
namespace {

HWND panel_window_handle() { return reinterpret_cast<HWND>(panel_window); }

// Sends a message to a window's procedure, as the window manager does by
// itself (WM_CREATE, WM_DESTROY) and for SendMessageA.
LRESULT send(HWND window, UINT message, WPARAM wparam, LPARAM lparam, bool* delivered) {
    *delivered = true;
    if (window == panel_window_handle()) return 0;
    WNDPROC procedure = WindowManager::instance().procedure(window);
    if (procedure == nullptr) {
        *delivered = false;
        return 0;
    }
    return procedure(window, message, wparam, lparam);
}

std::vector<Arg> message_arguments(const MSG* message) {
    if (message == nullptr) return {arg::literal("NULL")};
    return {arg::handle(message->hwnd), arg::hex(message->message), arg::hex(message->wParam),
            arg::hex(static_cast<ULONG_PTR>(message->lParam))};
}

}  // namespace

bool Machine::messages_waiting() const { return WindowManager::instance().any_waiting(); }

}  // namespace winsim

using winsim::Call;
using winsim::WindowManager;
namespace arg = winsim::arg;

extern "C" {

ATOM WINAPI RegisterClassA(const WNDCLASSA* window_class) {
    Call call(
        "RegisterClassA",
        {arg::text(window_class != nullptr ? window_class->lpszClassName : nullptr),
         arg::handle(window_class != nullptr ? reinterpret_cast<const void*>(window_class->lpfnWndProc) : nullptr),
         arg::handle(window_class != nullptr ? window_class->hInstance : nullptr)});
    if (call.injected()) return call.fails_as_planned<ATOM>(0);
    if (window_class == nullptr) return call.fails<ATOM>(0, ERROR_INVALID_PARAMETER);
    DWORD error = 0;
    const ATOM atom = WindowManager::instance().register_class(*window_class, &error);
    return atom != 0 ? call.returns(atom) : call.fails<ATOM>(0, error);
}

BOOL WINAPI UnregisterClassA(LPCSTR class_name, HINSTANCE instance) {
    Call call("UnregisterClassA", {arg::text(class_name), arg::handle(instance)});
    if (call.injected()) return call.fails_as_planned(FALSE);
    DWORD error = 0;
    return WindowManager::instance().unregister_class(class_name, &error) ? call.returns(TRUE)
                                                                          : call.fails(FALSE, error);
}

HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter) {
    Call call("CreateWindowExA",
              {arg::hex(ex_style), arg::text(class_name), arg::text(window_name), arg::hex(style), arg::number(x),
               arg::number(y), arg::number(width), arg::number(height), arg::handle(parent), arg::handle(menu),
               arg::handle(instance), arg::handle(parameter)});
    if (call.injected()) return call.fails_as_planned<HWND>(nullptr);
    DWORD error = 0;
    HWND window = WindowManager::instance().create(class_name, &error);
    if (window == nullptr) return call.fails<HWND>(nullptr, error);
    CREATESTRUCTA create{parameter,   instance,   menu,    parent, height, width, y, x, static_cast<LONG>(style),
                         window_name, class_name, ex_style};
    // As on Windows, a procedure that answers WM_CREATE with -1 stops the creation.
    bool delivered = false;
    if (winsim::send(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create), &delivered) == -1) {
        WindowManager::instance().destroy(window);
        return call.returns<HWND>(nullptr);
    }
    return call.returns(window);
}

BOOL WINAPI DestroyWindow(HWND window) {
    Call call("DestroyWindow", {arg::handle(window)});
    if (call.injected()) return call.fails_as_planned(FALSE);
    // The panel window belongs to the simulator, not to the module.
    if (window == winsim::panel_window_handle()) return call.fails(FALSE, ERROR_ACCESS_DENIED);
    if (WindowManager::instance().procedure(window) == nullptr) return call.fails(FALSE, ERROR_INVALID_WINDOW_HANDLE);
    bool delivered = false;
    winsim::send(window, WM_DESTROY, 0, 0, &delivered);
    return WindowManager::instance().destroy(window) ? call.returns(TRUE)
                                                     : call.fails(FALSE, ERROR_INVALID_WINDOW_HANDLE);
}

BOOL WINAPI IsWindow(HWND window) {
    Call call("IsWindow", {arg::handle(window)}, winsim::Errors::none);
    const bool exists =
        window == winsim::panel_window_handle() || WindowManager::instance().procedure(window) != nullptr;
    return call.returns(exists ? TRUE : FALSE);
}

BOOL WINAPI UpdateWindow(HWND window) {
    Call call("UpdateWindow", {arg::handle(window)});
    if (call.injected()) return call.fails_as_planned(FALSE);
    const bool exists =
        window == winsim::panel_window_handle() || WindowManager::instance().procedure(window) != nullptr;
    return exists ? call.returns(TRUE) : call.fails(FALSE, ERROR_INVALID_WINDOW_HANDLE);
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    Call call("DefWindowProcA",
              {arg::handle(window), arg::hex(message), arg::hex(wparam), arg::hex(static_cast<ULONG_PTR>(lparam))},
              winsim::Errors::none);
    return call.returns<LRESULT>(0);
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    Call call("SendMessageA",
              {arg::handle(window), arg::hex(message), arg::hex(wparam), arg::hex(static_cast<ULONG_PTR>(lparam))});
    if (call.injected()) return call.fails_as_planned<LRESULT>(0);
    bool delivered = false;
    const LRESULT result = winsim::send(window, message, wparam, lparam, &delivered);
    return delivered ? call.returns(result) : call.fails<LRESULT>(0, ERROR_INVALID_WINDOW_HANDLE);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    Call call("PostMessageA",
              {arg::handle(window), arg::hex(message), arg::hex(wparam), arg::hex(static_cast<ULONG_PTR>(lparam))});
    if (call.injected()) return call.fails_as_planned(FALSE);
    if (window == winsim::panel_window_handle()) return call.returns(TRUE);
    if (!WindowManager::instance().post(window, message, wparam, lparam))
        return call.fails(FALSE, ERROR_INVALID_WINDOW_HANDLE);
    return call.returns(TRUE);
}

// An injected failure reads as an empty queue.
BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT remove) {
    Call call("PeekMessageA", {arg::handle(window), arg::hex(first), arg::hex(last), arg::hex(remove)},
              winsim::Errors::own);
    if (call.injected() || message == nullptr) return call.returns(FALSE);
    if (!WindowManager::instance().peek(message, window, first, last, (remove & PM_REMOVE) != 0))
        return call.returns(FALSE);
    std::string fields;
    for (const winsim::Arg& field : winsim::message_arguments(message))
        fields += (fields.empty() ? "" : ", ") + field.shown;
    return call.returns(TRUE, {arg::number(TRUE), arg::literal("{" + fields + "}")});
}

// There is no keyboard, so there are no key messages to translate.
BOOL WINAPI TranslateMessage(const MSG* message) {
    Call call("TranslateMessage",
              {arg::handle(message != nullptr ? message->hwnd : nullptr),
               arg::hex(message != nullptr ? message->message : 0)},
              winsim::Errors::none);
    return call.returns(FALSE);
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
    Call call("DispatchMessageA",
              {arg::handle(message != nullptr ? message->hwnd : nullptr),
               arg::hex(message != nullptr ? message->message : 0), arg::hex(message != nullptr ? message->wParam : 0),
               arg::hex(message != nullptr ? static_cast<ULONG_PTR>(message->lParam) : 0)},
              winsim::Errors::none);
    if (message == nullptr || message->hwnd == nullptr) return call.returns<LRESULT>(0);
    bool delivered = false;
    return call.returns(winsim::send(message->hwnd, message->message, message->wParam, message->lParam, &delivered));
}

// The module's dialogs and devices are owned by the simulator's panel
// window, which the substitute host does not have: a fixed handle stands in.
HWND WINAPI GetActiveWindow() {
    Call call("GetActiveWindow", {}, winsim::Errors::none);
    return call.returns(winsim::panel_window_handle());
}

}  // extern "C"

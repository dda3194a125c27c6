// The window functions on the Windows host: the module's windows are real
// windows of the host's panel thread, which its message loop serves, so each
// call is journalled and takes the fault plan as the simulated window
// manager's calls do (the same arguments), and the system does the rest. The
// active window is the simulator's panel window, as on the simulated machine.
#include "platform/sim/include/kernel32.h"
#include "platform/sim/include/user32.h"
#include "platform/sim/kernel32/module_registry.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/machine/host_io.h"
#include "platform/sim/machine/machine.h"
#include "platform/sim/machine/system_function.h"

using winsim::Call;
namespace arg = winsim::arg;

namespace {

template <class Function>
Function user32(const char* name) {
    return winsim::system_function<Function>("user32.dll", name);
}

// A failed system call's error, for the journal and the module's GetLastError.
DWORD system_error() { return static_cast<DWORD>(winsim::host_io::last_system_error()); }

}  // namespace

extern "C" {

ATOM WINAPI RegisterClassA(const WNDCLASSA* window_class) {
    Call call(
        "RegisterClassA",
        {arg::text(window_class != nullptr ? window_class->lpszClassName : nullptr),
         arg::handle(window_class != nullptr ? reinterpret_cast<const void*>(window_class->lpfnWndProc) : nullptr),
         arg::handle(window_class != nullptr ? window_class->hInstance : nullptr)});
    if (call.injected()) return call.fails_as_planned<ATOM>(0);
    if (window_class == nullptr) return call.fails<ATOM>(0, ERROR_INVALID_PARAMETER);
    static const auto system = user32<decltype(&RegisterClassA)>("RegisterClassA");
    const ATOM atom = system(window_class);
    return atom != 0 ? call.returns(atom) : call.fails<ATOM>(0, system_error());
}

BOOL WINAPI UnregisterClassA(LPCSTR class_name, HINSTANCE instance) {
    Call call("UnregisterClassA", {arg::text(class_name), arg::handle(instance)});
    if (call.injected()) return call.fails_as_planned(FALSE);
    static const auto system = user32<decltype(&UnregisterClassA)>("UnregisterClassA");
    return system(class_name, instance) ? call.returns(TRUE) : call.fails(FALSE, system_error());
}

HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter) {
    Call call("CreateWindowExA",
              {arg::hex(ex_style), arg::text(class_name), arg::text(window_name), arg::hex(style), arg::number(x),
               arg::number(y), arg::number(width), arg::number(height), arg::handle(parent), arg::handle(menu),
               arg::handle(instance), arg::handle(parameter)});
    if (call.injected()) return call.fails_as_planned<HWND>(nullptr);
    // The panel window exists only as its handle: no real window has it as parent.
    if (parent == reinterpret_cast<HWND>(winsim::panel_window)) parent = nullptr;
    static const auto system = user32<decltype(&CreateWindowExA)>("CreateWindowExA");
    winsim::host_io::clear_system_error();
    HWND window = system(ex_style, class_name, window_name, style, x, y, width, height, parent, menu, instance,
                         parameter);
    if (window == nullptr) {
        const DWORD error = system_error();
        // A procedure that answered WM_CREATE with -1 stopped the creation, which is no error.
        return error == ERROR_SUCCESS ? call.returns<HWND>(nullptr) : call.fails<HWND>(nullptr, error);
    }
    return call.returns(window);
}

BOOL WINAPI DestroyWindow(HWND window) {
    Call call("DestroyWindow", {arg::handle(window)});
    if (call.injected()) return call.fails_as_planned(FALSE);
    if (window == reinterpret_cast<HWND>(winsim::panel_window)) return call.fails(FALSE, ERROR_ACCESS_DENIED);
    static const auto system = user32<decltype(&DestroyWindow)>("DestroyWindow");
    return system(window) ? call.returns(TRUE) : call.fails(FALSE, system_error());
}

BOOL WINAPI IsWindow(HWND window) {
    Call call("IsWindow", {arg::handle(window)}, winsim::Errors::none);
    static const auto system = user32<decltype(&IsWindow)>("IsWindow");
    const bool exists = window == reinterpret_cast<HWND>(winsim::panel_window) || system(window);
    return call.returns(exists ? TRUE : FALSE);
}

BOOL WINAPI UpdateWindow(HWND window) {
    Call call("UpdateWindow", {arg::handle(window)});
    if (call.injected()) return call.fails_as_planned(FALSE);
    if (window == reinterpret_cast<HWND>(winsim::panel_window)) return call.returns(TRUE);
    static const auto system = user32<decltype(&UpdateWindow)>("UpdateWindow");
    return system(window) ? call.returns(TRUE) : call.fails(FALSE, system_error());
}

// A window procedure often ends in `return DefWindowProcA(...)`, which the
// compiler makes a jump: the call then returns to the system's dispatcher,
// and the journal names the module whose window it is.
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const void* caller = __builtin_return_address(0);
    if (winsim::ModuleRegistry::instance().module_name_at(caller).empty()) {
        static const auto window_word = user32<LONG(WINAPI*)(HWND, int)>("GetWindowLongA");
        constexpr int instance_word = -6;  // GWL_HINSTANCE: the module that made the window
        caller = reinterpret_cast<const void*>(static_cast<ULONG_PTR>(window_word(window, instance_word)));
    }
    Call call("DefWindowProcA",
              {arg::handle(window), arg::hex(message), arg::hex(wparam), arg::hex(static_cast<ULONG_PTR>(lparam))},
              winsim::Errors::none, caller);
    static const auto system = user32<decltype(&DefWindowProcA)>("DefWindowProcA");
    return call.returns(system(window, message, wparam, lparam));
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    Call call("SendMessageA",
              {arg::handle(window), arg::hex(message), arg::hex(wparam), arg::hex(static_cast<ULONG_PTR>(lparam))});
    if (call.injected()) return call.fails_as_planned<LRESULT>(0);
    if (window == reinterpret_cast<HWND>(winsim::panel_window)) return call.returns<LRESULT>(0);
    static const auto system_is_window = user32<decltype(&IsWindow)>("IsWindow");
    if (!system_is_window(window)) return call.fails<LRESULT>(0, ERROR_INVALID_WINDOW_HANDLE);
    static const auto system = user32<decltype(&SendMessageA)>("SendMessageA");
    return call.returns(system(window, message, wparam, lparam));
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    Call call("PostMessageA",
              {arg::handle(window), arg::hex(message), arg::hex(wparam), arg::hex(static_cast<ULONG_PTR>(lparam))});
    if (call.injected()) return call.fails_as_planned(FALSE);
    if (window == reinterpret_cast<HWND>(winsim::panel_window)) return call.returns(TRUE);
    static const auto system = user32<decltype(&PostMessageA)>("PostMessageA");
    return system(window, message, wparam, lparam) ? call.returns(TRUE) : call.fails(FALSE, system_error());
}

HWND WINAPI GetActiveWindow() {
    Call call("GetActiveWindow", {}, winsim::Errors::none);
    return call.returns(reinterpret_cast<HWND>(winsim::panel_window));
}

}  // extern "C"

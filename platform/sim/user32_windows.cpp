// Window classes, windows and message queues. Windows are never shown: the
// modules use them to receive messages (a media player's notifications), so
// what matters is that a posted message reaches the window procedure through
// the message loop of the thread that created the window.
#include <cctype>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sim/kernel32.h"
#include "platform/sim/module_registry.h"
#include "platform/sim/user32.h"

namespace winsim {
namespace {

struct WindowClass {
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    ATOM atom = 0;
};

struct Window {
    WNDPROC procedure = nullptr;
    std::string class_name;
    std::thread::id thread;
};

// Class names compare without case, as Windows does.
std::string class_key(LPCSTR name) {
    std::string key = name != nullptr ? name : "";
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

class WindowManager {
public:
    static WindowManager& instance() {
        static WindowManager manager;
        return manager;
    }

    ATOM register_class(const WNDCLASSA& window_class) {
        std::lock_guard guard(mutex_);
        const std::string key = class_key(window_class.lpszClassName);
        if (key.empty() || window_class.lpfnWndProc == nullptr) return 0;
        if (classes_.count(key) != 0) {
            set_last_error(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
        WindowClass& registered = classes_[key];
        registered.procedure = window_class.lpfnWndProc;
        registered.instance = window_class.hInstance;
        registered.atom = ++last_atom_;
        return registered.atom;
    }

    bool unregister_class(LPCSTR name) {
        std::lock_guard guard(mutex_);
        const std::string key = class_key(name);
        if (classes_.count(key) == 0) {
            set_last_error(ERROR_CLASS_DOES_NOT_EXIST);
            return false;
        }
        for (const auto& [handle, window] : windows_) {
            if (window->class_name == key) {
                set_last_error(ERROR_CLASS_HAS_WINDOWS);
                return false;
            }
        }
        classes_.erase(key);
        return true;
    }

    HWND create(LPCSTR class_name) {
        std::lock_guard guard(mutex_);
        auto found = classes_.find(class_key(class_name));
        if (found == classes_.end()) {
            set_last_error(ERROR_CLASS_DOES_NOT_EXIST);
            return nullptr;
        }
        auto window = std::make_unique<Window>();
        window->procedure = found->second.procedure;
        window->class_name = found->first;
        window->thread = std::this_thread::get_id();
        HWND handle = reinterpret_cast<HWND>(window.get());
        windows_.emplace(handle, std::move(window));
        return handle;
    }

    // The window's procedure, or null for a window that is not there.
    WNDPROC procedure(HWND handle) {
        std::lock_guard guard(mutex_);
        auto found = windows_.find(handle);
        return found == windows_.end() ? nullptr : found->second->procedure;
    }

    bool destroy(HWND handle) {
        std::lock_guard guard(mutex_);
        auto found = windows_.find(handle);
        if (found == windows_.end()) return false;
        // Messages still waiting for the window go with it.
        auto& queue = queues_[found->second->thread];
        for (auto it = queue.begin(); it != queue.end();) it = it->hwnd == handle ? queue.erase(it) : it + 1;
        windows_.erase(found);
        return true;
    }

    bool post(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
        std::lock_guard guard(mutex_);
        std::thread::id thread = std::this_thread::get_id();
        if (handle != nullptr) {
            auto found = windows_.find(handle);
            if (found == windows_.end()) return false;
            thread = found->second->thread;
        }
        MSG entry{};
        entry.hwnd = handle;
        entry.message = message;
        entry.wParam = wparam;
        entry.lParam = lparam;
        queues_[thread].push_back(entry);
        return true;
    }

    bool peek(MSG* out, HWND handle, UINT first, UINT last, bool remove) {
        std::lock_guard guard(mutex_);
        auto& queue = queues_[std::this_thread::get_id()];
        for (auto it = queue.begin(); it != queue.end(); ++it) {
            if (handle != nullptr && it->hwnd != handle) continue;
            if ((first != 0 || last != 0) && (it->message < first || it->message > last)) continue;
            *out = *it;
            if (remove) queue.erase(it);
            return true;
        }
        return false;
    }

private:
    std::mutex mutex_;
    std::map<std::string, WindowClass> classes_;
    std::map<HWND, std::unique_ptr<Window>> windows_;
    std::map<std::thread::id, std::deque<MSG>> queues_;
    ATOM last_atom_ = 0;
};

}  // namespace
}  // namespace winsim

using winsim::WindowManager;

extern "C" {

ATOM WINAPI RegisterClassA(const WNDCLASSA* window_class) {
    return window_class != nullptr ? WindowManager::instance().register_class(*window_class) : 0;
}

BOOL WINAPI UnregisterClassA(LPCSTR class_name, HINSTANCE) {
    return WindowManager::instance().unregister_class(class_name) ? TRUE : FALSE;
}

HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter) {
    HWND window = WindowManager::instance().create(class_name);
    if (window == nullptr) return nullptr;
    CREATESTRUCTA create{parameter, instance, menu,         parent,     height, width,
                         y,         x,        static_cast<LONG>(style), window_name, class_name, ex_style};
    // As on Windows, a procedure that answers WM_CREATE with -1 stops the creation.
    if (SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        WindowManager::instance().destroy(window);
        return nullptr;
    }
    return window;
}

BOOL WINAPI DestroyWindow(HWND window) {
    if (WindowManager::instance().procedure(window) == nullptr) {
        winsim::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    SendMessageA(window, WM_DESTROY, 0, 0);
    return WindowManager::instance().destroy(window) ? TRUE : FALSE;
}

BOOL WINAPI IsWindow(HWND window) { return WindowManager::instance().procedure(window) != nullptr ? TRUE : FALSE; }

LRESULT WINAPI DefWindowProcA(HWND, UINT, WPARAM, LPARAM) { return 0; }

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    WNDPROC procedure = WindowManager::instance().procedure(window);
    if (procedure == nullptr) {
        winsim::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return procedure(window, message, wparam, lparam);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!WindowManager::instance().post(window, message, wparam, lparam)) {
        winsim::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT remove) {
    if (message == nullptr) return FALSE;
    return WindowManager::instance().peek(message, window, first, last, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// There is no keyboard, so there are no key messages to translate.
BOOL WINAPI TranslateMessage(const MSG*) { return FALSE; }

LRESULT WINAPI DispatchMessageA(const MSG* message) {
    if (message == nullptr || message->hwnd == nullptr) return 0;
    WNDPROC procedure = WindowManager::instance().procedure(message->hwnd);
    return procedure != nullptr ? procedure(message->hwnd, message->message, message->wParam, message->lParam) : 0;
}

}  // extern "C"

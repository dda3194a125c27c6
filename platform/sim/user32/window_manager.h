// The window manager's state: window classes, windows and each thread's
// message queue. It has a lock of its own, not the machine's, which no
// window procedure runs under; a reset of the machine leaves it as it is.
#pragma once

#include <atomic>
#include <cctype>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sim/include/user32.h"

namespace winsim {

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
inline std::string class_key(LPCSTR name) {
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

    // Each returns 0 (or false, or null) and the error when it fails.
    ATOM register_class(const WNDCLASSA& window_class, DWORD* error) {
        std::lock_guard guard(mutex_);
        const std::string key = class_key(window_class.lpszClassName);
        if (key.empty() || window_class.lpfnWndProc == nullptr) {
            *error = ERROR_INVALID_PARAMETER;
            return 0;
        }
        if (classes_.count(key) != 0) {
            *error = ERROR_CLASS_ALREADY_EXISTS;
            return 0;
        }
        WindowClass& registered = classes_[key];
        registered.procedure = window_class.lpfnWndProc;
        registered.instance = window_class.hInstance;
        registered.atom = ++last_atom_;
        return registered.atom;
    }

    bool unregister_class(LPCSTR name, DWORD* error) {
        std::lock_guard guard(mutex_);
        const std::string key = class_key(name);
        if (classes_.count(key) == 0) {
            *error = ERROR_CLASS_DOES_NOT_EXIST;
            return false;
        }
        for (const auto& [handle, window] : windows_) {
            if (window->class_name == key) {
                *error = ERROR_CLASS_HAS_WINDOWS;
                return false;
            }
        }
        classes_.erase(key);
        return true;
    }

    HWND create(LPCSTR class_name, DWORD* error) {
        std::lock_guard guard(mutex_);
        auto found = classes_.find(class_key(class_name));
        if (found == classes_.end()) {
            *error = ERROR_CANNOT_FIND_WND_CLASS;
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
        for (auto it = queue.begin(); it != queue.end();) {
            if (it->hwnd != handle) {
                ++it;
                continue;
            }
            it = queue.erase(it);
            waiting_.fetch_sub(1, std::memory_order_relaxed);
        }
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
        waiting_.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    bool peek(MSG* out, HWND handle, UINT first, UINT last, bool remove) {
        std::lock_guard guard(mutex_);
        auto& queue = queues_[std::this_thread::get_id()];
        for (auto it = queue.begin(); it != queue.end(); ++it) {
            if (handle != nullptr && it->hwnd != handle) continue;
            if ((first != 0 || last != 0) && (it->message < first || it->message > last)) continue;
            *out = *it;
            if (remove) {
                queue.erase(it);
                waiting_.fetch_sub(1, std::memory_order_relaxed);
            }
            return true;
        }
        return false;
    }

    bool any_waiting() const { return waiting_.load(std::memory_order_relaxed) != 0; }

private:
    std::mutex mutex_;
    std::atomic<std::size_t> waiting_{0};  // messages in all the queues
    std::map<std::string, WindowClass> classes_;
    std::map<HWND, std::unique_ptr<Window>> windows_;
    std::map<std::thread::id, std::deque<MSG>> queues_;
    ATOM last_atom_ = 0;
};

}  // namespace winsim

// GoogleTest's Notification for mingw-w64's win32 thread model, whose gcc 12
// has no std::mutex or std::condition_variable (which GoogleTest's own
// Notification is made of): the same class over a Win32 manual-reset event.
// Included before every source of GoogleTest and of its tests in the Windows
// build; GTEST_HAS_NOTIFICATION_ tells gtest-port.h to use it.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace testing {
namespace internal {

// Lets a controller thread hold newly made threads until it says so.
class Notification {
public:
    Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Notification() { CloseHandle(event_); }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { SetEvent(event_); }
    void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

private:
    HANDLE event_;
};

}  // namespace internal
}  // namespace testing

#define GTEST_HAS_NOTIFICATION_ 1

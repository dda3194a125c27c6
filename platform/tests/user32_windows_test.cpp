// Windows and the thread's message queue of the simulated window manager.
#include <gtest/gtest.h>

#include <vector>

#include "platform/windows_api.h"

namespace {

std::vector<UINT> received;

LRESULT CALLBACK recording_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    received.push_back(message);
    return message == WM_CREATE && wparam == 0 && lparam != 0 &&
                   static_cast<const CREATESTRUCTA*>(reinterpret_cast<void*>(lparam))->lpCreateParams != nullptr
               ? -1
               : DefWindowProcA(window, message, wparam, lparam);
}

class SimulatedWindows : public ::testing::Test {
protected:
    void SetUp() override {
        received.clear();
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = recording_procedure;
        window_class.lpszClassName = "TestNotify";
        ASSERT_NE(RegisterClassA(&window_class), 0);
    }
    void TearDown() override { UnregisterClassA("TestNotify", nullptr); }
};

TEST_F(SimulatedWindows, PostedMessagesReachTheProcedureThroughTheLoop) {
    HWND window = CreateWindowExA(0, "testnotify", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << "class names compare without case";
    EXPECT_EQ(received, std::vector<UINT>{WM_CREATE});
    ASSERT_TRUE(PostMessageA(window, WM_APP + 1, 0, 0));
    ASSERT_TRUE(PostMessageA(window, WM_APP + 2, 0, 0));
    EXPECT_EQ(received.size(), 1u) << "nothing arrives before the loop runs";

    MSG message;
    // A filtered peek finds the second message and leaves the first.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_APP + 2, WM_APP + 2, PM_NOREMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_APP + 2));
    std::vector<UINT> looped;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        looped.push_back(message.message);
        DispatchMessageA(&message);
    }
    EXPECT_EQ(looped, (std::vector<UINT>{WM_APP + 1, WM_APP + 2}));
    EXPECT_EQ(received, (std::vector<UINT>{WM_CREATE, WM_APP + 1, WM_APP + 2}));

    // Messages still waiting when the window goes are dropped with it.
    ASSERT_TRUE(PostMessageA(window, WM_APP + 3, 0, 0));
    EXPECT_FALSE(UnregisterClassA("TestNotify", nullptr)) << "a class with windows stays";
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(received.back(), static_cast<UINT>(WM_DESTROY));
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PostMessageA(window, WM_APP + 4, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(SimulatedWindows, CreationFailsForUnknownClassesAndWhenTheProcedureRefuses) {
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    int refuse = 1;
    EXPECT_EQ(CreateWindowExA(0, "TestNotify", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, &refuse), nullptr)
        << "WM_CREATE answered with -1";
    WNDCLASSA twin = {};
    twin.lpfnWndProc = recording_procedure;
    twin.lpszClassName = "TESTNOTIFY";
    EXPECT_EQ(RegisterClassA(&twin), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
}

}  // namespace

// user32: wsprintfA's conversions and limit, window classes and the thread's
// message queue, and the message box's refusal of a style it does not know.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/conformance/conformance_fixture.h"

namespace conformance {
namespace {

TEST(User32, WsprintfWritesEachConversionAndReturnsItsLength) {
    struct IntegerCase {
        const char* format;
        int value;
        const char* expected;
    } integers[] = {
        {"%d", 42, "42"},
        {"%i", -42, "-42"},
        {"%d", static_cast<int>(0x80000000u), "-2147483648"},
        {"%1d", 12345, "12345"},
        {"%5d", 60, "   60"},
        {"%5d", -7, "   -7"},
        {"%-5d|", 60, "60   |"},
        {"%05d", 60, "00060"},
        {"%05d", -7, "-0007"},
        {"%-05d|", 7, "7    |"},
        {"%.3d", 7, "007"},
        {"%ld", -1, "-1"},
        {"%u", -1, "4294967295"},
        {"%x", 0xBEEF, "beef"},
        {"%X", 0xBEEF, "BEEF"},
        {"%08X", 0xBEEF, "0000BEEF"},
        {"%#x", 255, "0xff"},
        {"%#X", 255, "0XFF"},
        {"%lx", -1, "ffffffff"},
        {"%c", 'N', "N"},
        {"%3c", 'N', "  N"},
        {"%-3c|", 'N', "N  |"},
        {"N 47%c27.0", 'd', "N 47d27.0"},
    };
    for (const IntegerCase& c : integers) {
        char buffer[64] = {};
        const int length = wsprintfA(buffer, c.format, c.value);
        EXPECT_STREQ(buffer, c.expected) << "format \"" << c.format << "\"";
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.expected))) << "format \"" << c.format << "\"";
    }
    struct TextCase {
        const char* format;
        const char* value;
        const char* expected;
    } texts[] = {
        {"%s", "wayfix", "wayfix"},         {"%8s", "wayfix", "  wayfix"}, {"%-8s|", "wayfix", "wayfix  |"},
        {"%.3s", "wayfix", "way"},          {"%5.2s", "wayfix", "   wa"},  {"%hs", "wayfix", "wayfix"},
        {"%s", nullptr, "(null)"},          {"%hS", "wayfix", "wayfix"},
    };
    for (const TextCase& c : texts) {
        char buffer[64] = {};
        const int length = wsprintfA(buffer, c.format, c.value);
        EXPECT_STREQ(buffer, c.expected) << "format \"" << c.format << "\"";
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.expected))) << "format \"" << c.format << "\"";
    }
    const WCHAR wide[] = {'W', 'i', 0xE9, 0};
    char buffer[64] = {};
    EXPECT_EQ(wsprintfA(buffer, "%ls|%S|%.2S", wide, wide, wide), 10);
    EXPECT_STREQ(buffer, "Wi\xE9|Wi\xE9|Wi") << "wide text in the ANSI code page";
    EXPECT_EQ(wsprintfA(buffer, "100%%"), 4);
    EXPECT_STREQ(buffer, "100%");
    EXPECT_EQ(wsprintfA(buffer, "%c %02d%c%04u %s", 'E', 8, 'd', 330u, "east"), 14) << "arguments taken in turn";
    EXPECT_STREQ(buffer, "E 08d0330 east");
}

// The output, terminator included, never takes more than 1024 bytes.
TEST(User32, WsprintfStopsAt1023Characters) {
    char buffer[1100];
    std::memset(buffer, 'x', sizeof buffer);
    const std::string long_text(2000, 'a');
    wsprintfA(buffer, "%s", long_text.c_str());
    EXPECT_EQ(buffer[1023], '\0');
    EXPECT_EQ(buffer[1024], 'x');
    EXPECT_EQ(std::string(buffer), long_text.substr(0, 1023));
}

// What it returns is what it stored: 1023 characters.
TEST(User32, WsprintfCountsTheCharactersItStoppedAt) {
    char buffer[1100];
    const std::string long_text(2000, 'a');
    EXPECT_EQ(wsprintfA(buffer, "%s", long_text.c_str()), 1023);
    EXPECT_EQ(wsprintfA(buffer, "%5000d", 1), 1023);
}

std::vector<UINT> received;

LRESULT CALLBACK recording_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message >= WM_APP) received.push_back(message);
    return DefWindowProcA(window, message, wparam, lparam);
}

TEST(User32, PostedMessagesReachTheProcedureThroughTheLoopInOrder) {
    received.clear();
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = recording_procedure;
    window_class.lpszClassName = "ConformanceNotify";
    ASSERT_NE(RegisterClassA(&window_class), 0);
    WNDCLASSA twin = window_class;
    twin.lpszClassName = "CONFORMANCENOTIFY";
    EXPECT_EQ(RegisterClassA(&twin), 0) << "class names compare without case";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    HWND window =
        CreateWindowExA(0, "conformancenotify", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PostMessageA(window, WM_APP + 1, 0, 0));
    ASSERT_TRUE(PostMessageA(window, WM_APP + 2, 0, 0));
    EXPECT_TRUE(received.empty()) << "nothing arrives before the loop runs";
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_APP + 2, WM_APP + 2, PM_NOREMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_APP + 2)) << "a filtered peek finds the second";
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    EXPECT_EQ(received, (std::vector<UINT>{WM_APP + 1, WM_APP + 2}));

    ASSERT_TRUE(PostMessageA(window, WM_APP + 3, 0, 0));
    EXPECT_FALSE(UnregisterClassA("ConformanceNotify", nullptr)) << "a class with windows stays";
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(window));
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    EXPECT_EQ(received.size(), 2u) << "what waited for the window went with it";
    EXPECT_FALSE(PostMessageA(window, WM_APP + 4, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_TRUE(UnregisterClassA("ConformanceNotify", nullptr));
}

TEST(User32, AWindowOfAnUnknownClassIsNotMade) {
    SetLastError(0);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

// A style whose buttons are none of the defined sets shows no box.
TEST(User32, AMessageBoxOfUnknownButtonsIsRefused) {
    SetLastError(0);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", 0x0000000F), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MSGBOX_STYLE));
}

}  // namespace
}  // namespace conformance

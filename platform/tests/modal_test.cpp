// Modal windows: message boxes and the open-file dialog take the answers
// queued on the machine, and every window shown is recorded.
#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/machine/machine.h"
#include "platform/tests/machine_fixture.h"
#include "platform/windows_api.h"

namespace winsim::testing {
namespace {

using ModalWindows = MachineTest;
using Lines = std::vector<std::string>;

ModalAnswer button(int id) { return {ModalKind::message_box, id, std::nullopt}; }
ModalAnswer open_file(std::optional<std::string> path) { return {ModalKind::open_file, 0, std::move(path)}; }

TEST_F(ModalWindows, AMessageBoxTakesTheButtonQueuedForIt) {
    struct Case {
        const char* what;
        std::vector<ModalAnswer> queued;
        UINT style;
        int returned;
        const char* answer;  // as recorded
        std::size_t left_queued;
        const char* error;  // the modal error, or null
    } cases[] = {
        {"a button of the box", {button(IDNO)}, MB_YESNO | MB_ICONQUESTION, IDNO, "7", 0, nullptr},
        {"OK", {button(IDOK), button(IDOK)}, MB_OK | MB_ICONERROR, IDOK, "1", 1, nullptr},
        {"no answer queued",
         {},
         MB_OK,
         0,
         "none",
         0,
         "a message box \"Unable to open Mixer Controls.\" (caption \"Volume Control Error\") opened with no answer "
         "queued"},
        {"an open-file answer next",
         {open_file("D:\\a.wav")},
         MB_OK,
         0,
         "none",
         1,
         "a message box \"Unable to open Mixer Controls.\" (caption \"Volume Control Error\") opened with an "
         "open-file answer queued next"},
        {"a button the box does not have",
         {button(IDYES)},
         MB_OKCANCEL,
         0,
         "none",
         0,
         "a message box \"Unable to open Mixer Controls.\" (caption \"Volume Control Error\") cannot take the "
         "answer 6: its buttons are OK, Cancel"},
        {"try again", {button(IDTRYAGAIN)}, MB_CANCELTRYCONTINUE, IDTRYAGAIN, "10", 0, nullptr},
        {"a button the three-button box does not have",
         {button(IDOK)},
         MB_CANCELTRYCONTINUE,
         0,
         "none",
         0,
         "a message box \"Unable to open Mixer Controls.\" (caption \"Volume Control Error\") cannot take the "
         "answer 1: its buttons are Cancel, Try Again, Continue"},
    };
    for (const Case& c : cases) {
        machine().reset();
        for (const ModalAnswer& answer : c.queued) machine().queue_answer(answer);
        EXPECT_EQ(MessageBoxA(GetActiveWindow(), "Unable to open Mixer Controls.", "Volume Control Error", c.style),
                  c.returned)
            << c.what;
        EXPECT_EQ(machine().queued_answers(), c.left_queued) << c.what;
        const std::vector<ModalShown> shown = machine().shown();
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_EQ(shown[0].kind, ModalKind::message_box);
        EXPECT_EQ(shown[0].text, "Unable to open Mixer Controls.");
        EXPECT_EQ(shown[0].caption, "Volume Control Error");
        EXPECT_EQ(shown[0].style, c.style);
        EXPECT_EQ(shown[0].owner, panel_window) << "owned by the panel window";
        EXPECT_EQ(shown[0].answer, c.answer) << c.what;
        EXPECT_EQ(machine().take_modal_errors(), c.error ? Lines{c.error} : Lines{}) << c.what;
        EXPECT_TRUE(machine().take_modal_errors().empty()) << "taken once";
    }
}

TEST_F(ModalWindows, ThePanelWindowIsAWindowThatTheModuleCannotDestroy) {
    HWND panel = GetActiveWindow();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(panel), panel_window);
    EXPECT_TRUE(IsWindow(panel));
    EXPECT_TRUE(PostMessageA(panel, WM_APP, 0, 0)) << "taken and dropped";
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(SendMessageA(panel, WM_APP, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(panel));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// The record the radio fills for its assignment dialog.
struct Dialog {
    char path[256] = {};
    char title[256] = {};
    OPENFILENAMEA record = {};

    explicit Dialog(DWORD flags = 0x2180D, const char* folder = ".\\Sound\\") {
        record.lStructSize = 76;
        record.hwndOwner = GetActiveWindow();
        record.lpstrFilter = "Audio (*.mid;*.mp3;*.wav;*.wma)\0*.mid;*.mp3;*.wav;*.wma\0All Files (*.*)\0*.*\0";
        record.nFilterIndex = 1;
        record.lpstrFile = path;
        record.nMaxFile = sizeof path;
        record.lpstrFileTitle = title;
        record.nMaxFileTitle = sizeof title;
        record.lpstrInitialDir = folder;
        record.lpstrTitle = "Select Audio File";
        record.Flags = flags;
    }
};

TEST_F(ModalWindows, TheOpenFileDialogGivesTheQueuedPathItsNameAndItsExtension) {
    write_file("Music/Rock/song.mp3", "ID3");
    machine().queue_answer(open_file("d:\\music\\rock\\SONG.mp3"));
    Dialog dialog;
    ASSERT_TRUE(GetOpenFileNameA(&dialog.record)) << machine().take_modal_errors().size();
    EXPECT_STREQ(dialog.path, "D:\\Music\\Rock\\song.mp3") << "the file as the drive holds it";
    EXPECT_STREQ(dialog.title, "song.mp3");
    EXPECT_EQ(dialog.record.nFileOffset, 14);
    EXPECT_EQ(dialog.record.nFileExtension, 19);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(machine().current_directory(), "D:\\") << "OFN_NOCHANGEDIR";

    const std::vector<ModalShown> shown = machine().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, ModalKind::open_file);
    EXPECT_EQ(shown[0].filter, "Audio (*.mid;*.mp3;*.wav;*.wma)|*.mid;*.mp3;*.wav;*.wma|All Files (*.*)|*.*");
    EXPECT_EQ(shown[0].title, "Select Audio File");
    EXPECT_EQ(shown[0].initial_folder, ".\\Sound\\");
    EXPECT_EQ(shown[0].flags, 0x2180Du);
    EXPECT_EQ(shown[0].owner, panel_window);
    EXPECT_EQ(shown[0].answer, "d:\\music\\rock\\SONG.mp3");
    EXPECT_TRUE(machine().take_modal_errors().empty());
}

TEST_F(ModalWindows, TheOpenFileDialogFailsCancelsOrRefusesAsTheRealOneWould) {
    write_file("Music/a.wav", "RIFF");
    write_file("Sound/b.wav", "RIFF");
    const char* no_answer = "an open-file dialog \"Select Audio File\" opened with no answer queued";
    struct Case {
        const char* what;
        std::vector<ModalAnswer> queued;
        DWORD flags;
        DWORD buffer;  // nMaxFile
        BOOL returned;
        DWORD extended_error;
        const char* path;    // lpstrFile afterwards, when returned
        const char* answer;  // as recorded
        const char* error;   // the modal error, or null
    } cases[] = {
        {"a name typed in the initial folder",
         {open_file("b.wav")},
         0x2180D,
         256,
         TRUE,
         0,
         "D:\\Sound\\b.wav",
         "b.wav",
         nullptr},
        {"cancel", {open_file(std::nullopt)}, 0x2180D, 256, FALSE, 0, nullptr, "cancel", nullptr},
        {"a buffer too small",
         {open_file("D:\\Music\\a.wav")},
         0x2180D,
         14,
         FALSE,
         FNERR_BUFFERTOOSMALL,
         nullptr,
         "D:\\Music\\a.wav",
         nullptr},
        {"a file that must exist",
         {open_file("D:\\Music\\gone.wav")},
         0x2180D,
         256,
         FALSE,
         0,
         nullptr,
         "D:\\Music\\gone.wav",
         "an open-file dialog \"Select Audio File\" refused \"D:\\Music\\gone.wav\": no such file (the real dialog "
         "would say so and stay open)"},
        {"a folder that must exist",
         {open_file("D:\\Gone\\a.wav")},
         OFN_PATHMUSTEXIST,
         256,
         FALSE,
         0,
         nullptr,
         "D:\\Gone\\a.wav",
         "an open-file dialog \"Select Audio File\" refused \"D:\\Gone\\a.wav\": its folder does not exist (the real "
         "dialog would say so and stay open)"},
        {"a new file where nothing must exist",
         {open_file("D:\\Music\\new.wav")},
         0,
         256,
         TRUE,
         0,
         "D:\\Music\\new.wav",
         "D:\\Music\\new.wav",
         nullptr},
        {"a drive that is not mapped",
         {open_file("Q:\\a.wav")},
         0x2180D,
         256,
         FALSE,
         0,
         nullptr,
         "Q:\\a.wav",
         "an open-file dialog \"Select Audio File\" refused \"Q:\\a.wav\": drive Q: is not mapped"},
        {"no answer", {}, 0x2180D, 256, FALSE, 0, nullptr, "none", no_answer},
        {"a message box answer next",
         {button(IDOK)},
         0x2180D,
         256,
         FALSE,
         0,
         nullptr,
         "none",
         "an open-file dialog \"Select Audio File\" opened with a message box answer queued next"},
    };
    for (const Case& c : cases) {
        machine().reset();
        ASSERT_TRUE(machine().map_drive('D', root().string()));
        ASSERT_TRUE(machine().set_current_directory("D:\\"));
        for (const ModalAnswer& answer : c.queued) machine().queue_answer(answer);
        Dialog dialog(c.flags);
        dialog.record.nMaxFile = c.buffer;
        EXPECT_EQ(GetOpenFileNameA(&dialog.record), c.returned) << c.what;
        EXPECT_EQ(CommDlgExtendedError(), c.extended_error) << c.what;
        if (c.path != nullptr) {
            EXPECT_STREQ(dialog.path, c.path) << c.what;
        }
        if (c.extended_error == FNERR_BUFFERTOOSMALL) {
            WORD needed;
            std::memcpy(&needed, dialog.path, sizeof needed);
            EXPECT_EQ(needed, std::strlen("D:\\Music\\a.wav") + 1) << c.what << ": the size needed, in two bytes";
            EXPECT_EQ(dialog.path[2], '\0') << c.what << ": nothing else is written";
        }
        ASSERT_EQ(machine().shown().size(), 1u) << c.what;
        EXPECT_EQ(machine().shown()[0].answer, c.answer) << c.what;
        EXPECT_EQ(machine().take_modal_errors(), c.error ? Lines{c.error} : Lines{}) << c.what;
    }
}

TEST_F(ModalWindows, WithoutNoChangeDirTheDialogMovesTheCurrentDirectory) {
    write_file("Music/Rock/song.mp3", "ID3");
    machine().queue_answer(open_file("D:\\Music\\Rock\\song.mp3"));
    Dialog dialog(OFN_FILEMUSTEXIST);
    ASSERT_TRUE(GetOpenFileNameA(&dialog.record));
    EXPECT_EQ(machine().current_directory(), "D:\\Music\\Rock");
}

}  // namespace
}  // namespace winsim::testing

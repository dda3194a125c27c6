// winmm: MCI's command strings and messages (their replies and error
// numbers), the CD audio device where the machine has one, and the mixer's
// calls and refusals.
#include <string>
#include <vector>

#include "platform/conformance/conformance_fixture.h"

namespace conformance {
namespace {

// The command's result, and its reply in `reply`.
MCIERROR send(const std::string& command, std::string* reply = nullptr) {
    char buffer[128] = "untouched";
    const MCIERROR error = mciSendStringA(command.c_str(), buffer, sizeof buffer, nullptr);
    if (reply != nullptr) *reply = buffer;
    return error;
}

std::string reply_of(const std::string& command) {
    std::string reply;
    const MCIERROR error = send(command, &reply);
    return error == 0 ? reply : "error " + std::to_string(error);
}

TEST(WinmmMci, CommandStringsThatNameNoDeviceOpenAreRefusedWithTheirCodes) {
    struct Case {
        const char* command;
        MCIERROR error;
    } cases[] = {
        {"", MCIERR_MISSING_COMMAND_STRING},
        {"stop", MCIERR_MISSING_DEVICE_NAME},
        {"close cdaudio", MCIERR_INVALID_DEVICE_NAME},
        {"close all", 0},
    };
    for (const Case& c : cases) {
        std::string reply;
        EXPECT_EQ(send(c.command, &reply), c.error) << "\"" << c.command << "\"";
        EXPECT_EQ(reply, "") << "a refused command answers an empty text: \"" << c.command << "\"";
    }
}

// A name that is neither open nor a device type: the device is not open or
// not recognised.
TEST(WinmmMci, ACommandToAnUnknownDeviceNameIsRefused) {
    std::string reply;
    EXPECT_EQ(send("stop nosuchdevice", &reply), static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_NAME));
    EXPECT_EQ(reply, "");
}

TEST(WinmmMci, MessagesToNoOpenDeviceAreRefused) {
    EXPECT_EQ(mciSendCommandA(77, MCI_STOP, 0, 0), static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_ID));
    EXPECT_EQ(mciSendCommandA(77, MCI_CLOSE, 0, 0), static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_ID));
}

TEST(WinmmMci, AnOpenMessageWithoutItsRecordIsRefused) {
    EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, 0), static_cast<MCIERROR>(MCIERR_NULL_PARAMETER_BLOCK));
}

TEST(WinmmMci, ErrorTextsAreTheSystemsAndCutToTheBuffer) {
    char text[128];
    ASSERT_TRUE(mciGetErrorStringA(MCIERR_CANNOT_LOAD_DRIVER, text, sizeof text));
    EXPECT_STREQ(text, "There is an undetectable problem in loading the specified device driver.");
    ASSERT_TRUE(mciGetErrorStringA(MCIERR_DEVICE_NOT_READY, text, 10));
    EXPECT_STREQ(text, "The devic") << "cut to the buffer";
    EXPECT_FALSE(mciGetErrorStringA(12345, text, sizeof text));
}

class WinmmCdAudio : public ConformanceTest {
protected:
    static MCIERROR open_by_message(MCIDEVICEID* id) {
        MCI_OPEN_PARMSA open{};
        open.lpstrDeviceType = "cdaudio";
        const MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&open));
        *id = open.wDeviceID;
        return error;
    }
    static MCIERROR status_by_message(MCIDEVICEID id, DWORD item, DWORD_PTR* answer) {
        MCI_STATUS_PARMS status{};
        status.dwItem = item;
        const MCIERROR error = mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&status));
        *answer = status.dwReturn;
        return error;
    }
    void TearDown() override {
        mciSendStringA("close all", nullptr, 0, nullptr);
        ConformanceTest::TearDown();
    }
};

TEST_F(WinmmCdAudio, WithoutADriveTheDeviceDoesNotOpen) {
    if (!have_no_cd()) GTEST_SKIP() << missing();
    std::string reply;
    EXPECT_EQ(send("open cdaudio", &reply), static_cast<MCIERROR>(MCIERR_CANNOT_LOAD_DRIVER));
    EXPECT_EQ(reply, "");
    MCIDEVICEID id = 0;
    EXPECT_EQ(open_by_message(&id), static_cast<MCIERROR>(MCIERR_CANNOT_LOAD_DRIVER));
}

TEST_F(WinmmCdAudio, WhatTheStringInterfaceOpensTheMessageInterfaceSees) {
    if (!have_cd({180, 200, 210})) GTEST_SKIP() << missing();
    std::string reply;
    ASSERT_EQ(send("open cdaudio", &reply), 0u);
    const MCIDEVICEID id = static_cast<MCIDEVICEID>(std::stoul(reply));
    EXPECT_NE(id, 0u) << "open answers the device identifier";
    ASSERT_EQ(send("set cdaudio time format tmsf"), 0u);
    DWORD_PTR answer = 0;
    ASSERT_EQ(status_by_message(id, MCI_STATUS_TIME_FORMAT, &answer), 0u);
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(MCI_FORMAT_TMSF)) << "the string's set is the device's";
    ASSERT_EQ(status_by_message(id, MCI_STATUS_NUMBER_OF_TRACKS, &answer), 0u);
    EXPECT_EQ(answer, 3u);
    EXPECT_EQ(mciSendCommandA(id, MCI_CLOSE, 0, 0), 0u);
    EXPECT_EQ(send("close cdaudio"), static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_NAME));

    MCIDEVICEID opened = 0;
    ASSERT_EQ(open_by_message(&opened), 0u);
    EXPECT_EQ(send("open cdaudio"), static_cast<MCIERROR>(MCIERR_DEVICE_OPEN)) << "opened by message, named by type";
    EXPECT_EQ(send("close cdaudio"), 0u);
    EXPECT_EQ(mciSendCommandA(opened, MCI_STOP, 0, 0), static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_ID));
}

TEST_F(WinmmCdAudio, RepliesOfTheStatusCommands) {
    if (!have_cd({60, 125, 3})) GTEST_SKIP() << missing();
    ASSERT_EQ(send("open cdaudio"), 0u);
    struct Case {
        const char* command;
        const char* reply;
    } cases[] = {
        {"status cdaudio mode", "stopped"},
        {"status cdaudio media present", "true"},
        {"status cdaudio number of tracks", "3"},
        {"status cdaudio current track", "1"},
        {"status cdaudio time format", "msf"},
        {"status cdaudio length track 2", "02:05:00"},
        {"status cdaudio type track 1", "audio"},
        {"set cdaudio time format tmsf", ""},
        {"status cdaudio position track 2", "02:00:00:00"},
        {"STATUS CDAUDIO Number Of Tracks", "3"},
        {"set cdaudio time format milliseconds", ""},
        {"status cdaudio length track 1", "60000"},
    };
    for (const Case& c : cases) EXPECT_EQ(reply_of(c.command), c.reply) << c.command;
}

TEST_F(WinmmCdAudio, EachRefusalOfAnOpenDeviceHasItsCode) {
    if (!have_cd({100, 100, 100})) GTEST_SKIP() << missing();
    ASSERT_EQ(send("open cdaudio"), 0u);
    ASSERT_EQ(send("set cdaudio time format tmsf"), 0u);
    struct Case {
        const char* command;
        MCIERROR error;
    } cases[] = {
        {"play cdaudio from 13", MCIERR_OUTOFRANGE},
        {"play cdaudio from 0", MCIERR_OUTOFRANGE},
        {"status cdaudio type track 13", MCIERR_OUTOFRANGE},
        {"status cdaudio type", MCIERR_MISSING_PARAMETER},
        {"status cdaudio", MCIERR_MISSING_PARAMETER},
        {"play cdaudio from x", MCIERR_BAD_INTEGER},
        {"play cdaudio fast", MCIERR_UNRECOGNIZED_KEYWORD},
        {"set cdaudio time format smpte", MCIERR_BAD_TIME_FORMAT},
        {"open cdaudio", MCIERR_DEVICE_OPEN},
    };
    for (const Case& c : cases) {
        std::string reply;
        EXPECT_EQ(send(c.command, &reply), c.error) << c.command;
        EXPECT_EQ(reply, "") << c.command;
    }
    char small[4] = "abc";
    EXPECT_EQ(mciSendStringA("status cdaudio mode", small, sizeof small, nullptr),
              static_cast<MCIERROR>(MCIERR_PARAM_OVERFLOW));
}

TEST(WinmmMixer, OpenAndCloseRefuseWhatTheyCannotTake) {
    HMIXER handle = nullptr;
    EXPECT_EQ(mixerOpen(nullptr, 0, 0, 0, 0), static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
    EXPECT_EQ(mixerOpen(&handle, mixerGetNumDevs() + 5, 0, 0, 0), static_cast<MMRESULT>(MMSYSERR_BADDEVICEID));
}

TEST(WinmmMixer, ANullOrClosedHandleDoesNotClose) {
    EXPECT_EQ(mixerClose(nullptr), static_cast<MMRESULT>(MMSYSERR_INVALHANDLE));
    if (mixerGetNumDevs() == 0) return;
    HMIXER handle = nullptr;
    ASSERT_EQ(mixerOpen(&handle, 0, 0, 0, 0), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    EXPECT_EQ(mixerClose(handle), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    EXPECT_EQ(mixerClose(handle), static_cast<MMRESULT>(MMSYSERR_INVALHANDLE)) << "a handle closes once";
}

TEST(WinmmMixer, LineQueriesCheckTheirRecordsAndFlags) {
    if (mixerGetNumDevs() == 0) GTEST_SKIP() << "the machine has no mixer";
    HMIXER handle = nullptr;
    ASSERT_EQ(mixerOpen(&handle, 0, 0, 0, 0), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    const auto object = reinterpret_cast<HMIXEROBJ>(handle);
    MIXERLINEA line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    struct Case {
        HMIXEROBJ object;
        DWORD flags;
        DWORD size;
        MMRESULT result;
    } cases[] = {
        {object, MIXER_GETLINEINFOF_COMPONENTTYPE, sizeof line, MMSYSERR_NOERROR},
        {object, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE, sizeof line, MMSYSERR_NOERROR},
        {nullptr, MIXER_GETLINEINFOF_COMPONENTTYPE, sizeof line, MMSYSERR_NOERROR},  // mixer device 0
        {nullptr, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE, sizeof line, MMSYSERR_INVALHANDLE},
        {object, MIXER_GETLINEINFOF_COMPONENTTYPE, sizeof line - 1, MMSYSERR_INVALPARAM},
        {object, 0x0000000E, sizeof line, MMSYSERR_INVALFLAG},
    };
    for (const Case& c : cases) {
        MIXERLINEA asked = line;
        asked.cbStruct = c.size;
        EXPECT_EQ(mixerGetLineInfoA(c.object, &asked, c.flags), c.result) << std::hex << c.flags << " " << c.size;
        if (c.result == MMSYSERR_NOERROR) {
            EXPECT_EQ(asked.dwComponentType, static_cast<DWORD>(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS));
            EXPECT_EQ(asked.fdwLine & MIXERLINE_LINEF_SOURCE, 0u) << "the speakers are a destination";
        }
    }
    EXPECT_EQ(mixerClose(handle), static_cast<MMRESULT>(MMSYSERR_NOERROR));
}

using WinmmMixerCd = ConformanceTest;

// The radio's open sequence: the CD line by its component type, its volume
// control by type, the control's value; then values within the bounds are
// set and read back, and one outside them is refused.
TEST_F(WinmmMixerCd, TheCdVolumeIsFoundSetAndReadBackWithinItsBounds) {
    if (!have_mixer_with_cd_volume()) GTEST_SKIP() << missing();
    HMIXER handle = nullptr;
    ASSERT_EQ(mixerOpen(&handle, 0, 0, 0, 0), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    const auto object = reinterpret_cast<HMIXEROBJ>(handle);
    MIXERLINEA line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC;
    ASSERT_EQ(mixerGetLineInfoA(object, &line, MIXER_GETLINEINFOF_COMPONENTTYPE), 0u);
    EXPECT_NE(line.fdwLine & MIXERLINE_LINEF_SOURCE, 0u);
    MIXERCONTROLA control{};
    control.cbStruct = sizeof control;
    MIXERLINECONTROLSA controls{};
    controls.cbStruct = sizeof controls;
    controls.dwLineID = line.dwLineID;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof control;
    controls.pamxctrl = &control;
    ASSERT_EQ(mixerGetLineControlsA(object, &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE), 0u);
    MIXERCONTROLDETAILS_UNSIGNED value{};
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof details;
    details.dwControlID = control.dwControlID;
    details.cChannels = 1;
    details.cbDetails = sizeof value;
    details.paDetails = &value;
    ASSERT_EQ(mixerGetControlDetailsA(object, &details, MIXER_GETCONTROLDETAILSF_VALUE), 0u);
    const DWORD low = control.Bounds.dwMinimum;
    const DWORD high = control.Bounds.dwMaximum;
    ASSERT_LT(low, high);
    for (DWORD set : {high, low, low + (high - low) / 2}) {
        value.dwValue = set;
        EXPECT_EQ(mixerSetControlDetails(object, &details, MIXER_SETCONTROLDETAILSF_VALUE), 0u) << set;
        value.dwValue = set + 1;
        ASSERT_EQ(mixerGetControlDetailsA(object, &details, MIXER_GETCONTROLDETAILSF_VALUE), 0u);
        EXPECT_EQ(value.dwValue, set);
    }
    value.dwValue = high + 1;
    EXPECT_EQ(mixerSetControlDetails(object, &details, MIXER_SETCONTROLDETAILSF_VALUE),
              static_cast<MMRESULT>(MIXERR_INVALVALUE));
    EXPECT_EQ(mixerClose(handle), static_cast<MMRESULT>(MMSYSERR_NOERROR));
}

}  // namespace
}  // namespace conformance

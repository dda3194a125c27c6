// The MCI CD audio device behind both winmm interfaces: one device table,
// the drive's replies and refusals, play on the machine clock, the door.
#include <string>
#include <vector>

#include "platform/sim/machine/machine.h"
#include "platform/tests/machine_fixture.h"
#include "platform/windows_api.h"

namespace winsim::testing {
namespace {

constexpr std::uint64_t ms = 1'000'000;

class Mci : public MachineTest {
protected:
    // A disc of tracks of these seconds, in a drive with its door closed.
    void insert(std::vector<std::uint32_t> seconds) {
        std::vector<CdTrack> tracks;
        for (std::uint32_t s : seconds) tracks.push_back({s * 1000, true});
        machine().insert_cd(tracks);
    }

    // The command's result, and its reply in `reply`.
    static MCIERROR send(const std::string& command, std::string* reply = nullptr) {
        char buffer[128] = "untouched";
        const MCIERROR error = mciSendStringA(command.c_str(), buffer, sizeof buffer, nullptr);
        if (reply != nullptr) *reply = buffer;
        return error;
    }
    static std::string reply_of(const std::string& command) {
        std::string reply;
        const MCIERROR error = send(command, &reply);
        return error == 0 ? reply : "error " + std::to_string(error);
    }

    static MCIERROR open_by_message(MCIDEVICEID* id) {
        MCI_OPEN_PARMSA open{};
        open.lpstrDeviceType = "cdaudio";
        const MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&open));
        *id = open.wDeviceID;
        return error;
    }
    static MCIERROR status_by_message(MCIDEVICEID id, DWORD item, DWORD_PTR* answer, DWORD track = 0) {
        MCI_STATUS_PARMS status{};
        status.dwItem = item;
        status.dwTrack = track;
        const DWORD flags = MCI_STATUS_ITEM | (track != 0 ? MCI_TRACK : 0);
        const MCIERROR error = mciSendCommandA(id, MCI_STATUS, flags, reinterpret_cast<DWORD_PTR>(&status));
        *answer = status.dwReturn;
        return error;
    }
};

TEST_F(Mci, WhatTheStringInterfaceOpensTheMessageInterfaceSeesAndTheOtherWayRound) {
    insert({180, 200, 210});
    std::string reply;
    ASSERT_EQ(send("open cdaudio", &reply), 0u);
    EXPECT_EQ(reply, "1") << "open answers the device identifier";
    ASSERT_EQ(send("set cdaudio time format tmsf"), 0u);
    ASSERT_EQ(send("play cdaudio from 2"), 0u);

    DWORD_PTR answer = 0;
    ASSERT_EQ(status_by_message(1, MCI_STATUS_MODE, &answer), 0u);
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(MCI_MODE_PLAY));
    ASSERT_EQ(status_by_message(1, MCI_STATUS_CURRENT_TRACK, &answer), 0u);
    EXPECT_EQ(answer, 2u);
    ASSERT_EQ(status_by_message(1, MCI_STATUS_TIME_FORMAT, &answer), 0u);
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(MCI_FORMAT_TMSF)) << "the string's set is the device's";

    // Stopped and closed by message, the string interface finds no device of that name open.
    EXPECT_EQ(mciSendCommandA(1, MCI_STOP, 0, 0), 0u);
    EXPECT_EQ(reply_of("status cdaudio mode"), "stopped");
    EXPECT_EQ(mciSendCommandA(1, MCI_CLOSE, 0, 0), 0u);
    EXPECT_EQ(machine().cd_drive().open_devices, 0u);
    EXPECT_EQ(send("close cdaudio"), static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_NAME));

    // Opened by message, the string interface addresses it by its type; reopened, it keeps its identifier.
    MCIDEVICEID id = 0;
    ASSERT_EQ(open_by_message(&id), 0u);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(send("open cdaudio"), static_cast<MCIERROR>(MCIERR_DEVICE_OPEN));
    EXPECT_EQ(send("close cdaudio"), 0u);
    EXPECT_EQ(mciSendCommandA(id, MCI_STOP, 0, 0), static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_ID));
    ASSERT_EQ(send("open cdaudio"), 0u);
    EXPECT_EQ(mciSendCommandA(id, MCI_STOP, 0, 0), 0u) << "the lowest free identifier is taken again";
}

TEST_F(Mci, RepliesOfTheStatusCommands) {
    insert({60, 125, 3});
    ASSERT_EQ(send("open cdaudio"), 0u);
    struct Case {
        const char* command;
        const char* reply;
    } cases[] = {
        {"status cdaudio mode", "stopped"},
        {"status cdaudio media present", "true"},
        {"status cdaudio ready", "true"},
        {"status cdaudio number of tracks", "3"},
        {"status cdaudio current track", "1"},
        {"status cdaudio time format", "msf"},
        {"status cdaudio length", "03:08:00"},
        {"status cdaudio length track 2", "02:05:00"},
        {"status cdaudio position track 3", "03:05:00"},
        {"status cdaudio type track 1", "audio"},
        {"set cdaudio time format tmsf", ""},
        {"status cdaudio position", "01:00:00:00"},
        {"status cdaudio position track 2", "02:00:00:00"},
        {"status cdaudio length track 2", "02:05:00"},
        {"STATUS CDAUDIO Number Of Tracks", "3"},
        {"set cdaudio time format milliseconds", ""},
        {"status cdaudio length", "188000"},
        {"status cdaudio start position", "0"},
        {"seek cdaudio to 61000", ""},
        {"status cdaudio current track", "2"},
        {"status cdaudio position", "61000"},
        {"seek cdaudio to end", ""},
        {"status cdaudio current track", "3"},
    };
    for (const Case& c : cases) EXPECT_EQ(reply_of(c.command), c.reply) << c.command;

    machine().insert_cd({CdTrack{600'000, false}});
    EXPECT_EQ(reply_of("status cdaudio type track 1"), "other");
    EXPECT_EQ(send("play cdaudio from 1"), static_cast<MCIERROR>(MCIERR_HARDWARE)) << "a data track does not play";
}

TEST_F(Mci, EachRefusalHasItsCode) {
    struct Case {
        const char* setup;  // none, empty, open door, disc
        const char* command;
        MCIERROR error;
    } cases[] = {
        {"none", "open cdaudio", MCIERR_CANNOT_LOAD_DRIVER},
        {"none", "status cdaudio mode", MCIERR_CANNOT_LOAD_DRIVER},  // auto-open fails as open does
        {"none", "status cdaudio media present", MCIERR_CANNOT_LOAD_DRIVER},
        {"empty", "status cdaudio number of tracks", MCIERR_DEVICE_NOT_READY},
        {"empty", "play cdaudio from 1", MCIERR_DEVICE_NOT_READY},
        {"door", "play cdaudio from 1", MCIERR_DEVICE_NOT_READY},
        {"door", "status cdaudio current track", MCIERR_DEVICE_NOT_READY},
        {"disc", "play cdaudio from 13", MCIERR_OUTOFRANGE},
        {"disc", "play cdaudio from 0", MCIERR_OUTOFRANGE},
        {"disc", "play cdaudio from 4294967295", MCIERR_OUTOFRANGE},
        {"disc", "play cdaudio from 2 to 1", MCIERR_OUTOFRANGE},
        {"disc", "play cdaudio from 1:61:00:00", MCIERR_OUTOFRANGE},
        {"disc", "status cdaudio type track 13", MCIERR_OUTOFRANGE},
        {"disc", "status cdaudio type", MCIERR_MISSING_PARAMETER},
        {"disc", "status cdaudio", MCIERR_MISSING_PARAMETER},
        {"disc", "play cdaudio from x", MCIERR_BAD_INTEGER},
        {"disc", "play cdaudio from 1 from 2", MCIERR_DUPLICATE_FLAGS},
        {"disc", "play cdaudio fast", MCIERR_UNRECOGNIZED_KEYWORD},
        {"disc", "set cdaudio time format smpte", MCIERR_BAD_TIME_FORMAT},
        {"disc", "set cdaudio door open door closed", MCIERR_FLAGS_NOT_COMPATIBLE},
        {"disc", "eject cdaudio", MCIERR_UNRECOGNIZED_COMMAND},
        {"disc", "stop", MCIERR_MISSING_DEVICE_NAME},
        {"disc", "", MCIERR_MISSING_COMMAND_STRING},
        {"disc", "stop waveaudio", MCIERR_INVALID_DEVICE_NAME},
        {"disc", "open cdaudio alias \"cd", MCIERR_NO_CLOSING_QUOTE},
        {"disc", "status cdaudio mode notify", MCIERR_NOTIFY_ON_AUTO_OPEN},
    };
    for (const Case& c : cases) {
        machine().reset();
        const std::string setup = c.setup;
        if (setup == "empty") machine().set_cd_drive(true);
        if (setup == "door") {
            insert({100, 100});
            machine().set_cd_door(true);
        }
        if (setup == "disc") {
            insert({100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100});
            if (std::string(c.command).rfind("status cdaudio mode notify", 0) != 0) {
                ASSERT_EQ(send("open cdaudio"), 0u);
                ASSERT_EQ(send("set cdaudio time format tmsf"), 0u);
            }
        }
        std::string reply;
        EXPECT_EQ(send(c.command, &reply), c.error) << c.setup << ": " << c.command;
        EXPECT_EQ(reply, "") << "a refused command answers an empty text: " << c.command;
    }
}

TEST_F(Mci, MessagesAreRefusedAsTheirFlagsAndRecordsRequire) {
    insert({100, 100});
    MCIDEVICEID id = 0;
    ASSERT_EQ(open_by_message(&id), 0u);
    MCI_SET_PARMS set{};
    set.dwTimeFormat = MCI_FORMAT_SMPTE_25;
    struct Case {
        MCIDEVICEID device;
        UINT message;
        DWORD flags;
        void* record;
        MCIERROR error;
    } cases[] = {
        {id, MCI_SET, MCI_SET_DOOR_OPEN, nullptr, 0},
        {id, MCI_SET, MCI_SET_DOOR_CLOSED, nullptr, 0},
        {id, MCI_SET, MCI_SET_TIME_FORMAT, nullptr, MCIERR_NULL_PARAMETER_BLOCK},
        {id, MCI_SET, MCI_SET_TIME_FORMAT, &set, MCIERR_BAD_TIME_FORMAT},
        {id, MCI_SET, 0, nullptr, MCIERR_MISSING_PARAMETER},
        {id, MCI_STATUS, MCI_STATUS_ITEM, nullptr, MCIERR_NULL_PARAMETER_BLOCK},
        {id, MCI_PLAY, MCI_FROM, nullptr, MCIERR_NULL_PARAMETER_BLOCK},
        {id, MCI_STOP, 0, nullptr, 0},
        {id, MCI_INFO, 0, nullptr, MCIERR_UNSUPPORTED_FUNCTION},
        {id + 1, MCI_STOP, 0, nullptr, MCIERR_INVALID_DEVICE_ID},
        {0, MCI_OPEN, MCI_OPEN_TYPE, nullptr, MCIERR_NULL_PARAMETER_BLOCK},
        {id, MCI_CLOSE, 0, nullptr, 0},
        {id, MCI_CLOSE, 0, nullptr, MCIERR_INVALID_DEVICE_ID},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mciSendCommandA(c.device, c.message, c.flags, reinterpret_cast<DWORD_PTR>(c.record)), c.error)
            << std::hex << c.message << " flags " << c.flags;
}

TEST_F(Mci, ADiscPlaysOnTheMachineClockToItsEndAndStops) {
    insert({2, 3});
    ASSERT_EQ(send("open cdaudio"), 0u);
    ASSERT_EQ(send("set cdaudio time format tmsf"), 0u);
    ASSERT_EQ(send("play cdaudio from 1"), 0u);
    struct Case {
        std::uint64_t clock_ms;
        const char* mode;
        const char* track;
        const char* position;
    } cases[] = {
        {0, "playing", "1", "01:00:00:00"},    {1999, "playing", "1", "01:00:01:74"},
        {2000, "playing", "2", "02:00:00:00"}, {4500, "playing", "2", "02:00:02:37"},
        {4999, "playing", "2", "02:00:02:74"}, {5000, "stopped", "2", "02:00:03:00"},
        {60000, "stopped", "2", "02:00:03:00"},
    };
    for (const Case& c : cases) {
        machine().set_clock_ns(c.clock_ms * ms);
        EXPECT_EQ(reply_of("status cdaudio mode"), c.mode) << c.clock_ms;
        EXPECT_EQ(reply_of("status cdaudio current track"), c.track) << c.clock_ms;
        EXPECT_EQ(reply_of("status cdaudio position"), c.position) << c.clock_ms;
    }
    EXPECT_EQ(machine().cd_drive().position_ms, 5000u);

    // A play to a position stops there; pause holds the position and resume goes on.
    ASSERT_EQ(send("play cdaudio from 1 to 2"), 0u);
    machine().set_clock_ns(61000 * ms);
    ASSERT_EQ(send("pause cdaudio"), 0u);
    machine().set_clock_ns(70000 * ms);
    EXPECT_EQ(reply_of("status cdaudio mode"), "paused");
    EXPECT_EQ(reply_of("status cdaudio position"), "01:00:01:00");
    ASSERT_EQ(send("resume cdaudio"), 0u);
    machine().set_clock_ns(70999 * ms);
    EXPECT_EQ(reply_of("status cdaudio mode"), "playing");
    machine().set_clock_ns(71000 * ms);
    EXPECT_EQ(reply_of("status cdaudio mode"), "stopped");
    EXPECT_EQ(reply_of("status cdaudio position"), "02:00:00:00");
}

TEST_F(Mci, TheDoorStopsPlayAndTheDiscIsReadAfreshWhenItCloses) {
    insert({100, 100});
    MCIDEVICEID id = 0;
    ASSERT_EQ(open_by_message(&id), 0u);
    ASSERT_EQ(send("play cdaudio"), 0u);
    machine().set_clock_ns(50000 * ms);
    ASSERT_EQ(mciSendCommandA(id, MCI_SET, MCI_SET_DOOR_OPEN, 0), 0u);
    EXPECT_TRUE(machine().cd_drive().door_open);
    EXPECT_EQ(reply_of("status cdaudio mode"), "open");
    EXPECT_EQ(reply_of("status cdaudio media present"), "false");
    ASSERT_EQ(mciSendCommandA(id, MCI_SET, MCI_SET_DOOR_CLOSED, 0), 0u);
    EXPECT_EQ(reply_of("status cdaudio mode"), "stopped");
    EXPECT_EQ(machine().cd_drive().position_ms, 0u);

    // From outside: opened, ejected, closed on nothing.
    machine().set_cd_door(true);
    EXPECT_EQ(reply_of("status cdaudio mode"), "open");
    machine().eject_cd();
    machine().set_cd_door(false);
    EXPECT_EQ(reply_of("status cdaudio mode"), "not ready");
    EXPECT_EQ(reply_of("status cdaudio media present"), "false");
    EXPECT_EQ(reply_of("status cdaudio type track 1"), "error " + std::to_string(MCIERR_DEVICE_NOT_READY));
}

TEST_F(Mci, ReplyBufferAndJournal) {
    insert({100});
    ASSERT_EQ(send("open cdaudio"), 0u);
    char small[4] = "abc";
    EXPECT_EQ(mciSendStringA("status cdaudio mode", small, sizeof small, nullptr),
              static_cast<MCIERROR>(MCIERR_PARAM_OVERFLOW));
    EXPECT_STREQ(small, "");
    EXPECT_EQ(mciSendStringA("status cdaudio mode", nullptr, 0, nullptr), 0u) << "no reply buffer: no answer wanted";

    machine().clear_journal();
    char reply[128];
    ASSERT_EQ(mciSendStringA("status cdaudio mode", reply, sizeof reply, nullptr), 0u);
    MCI_SET_PARMS set{};
    set.dwTimeFormat = MCI_FORMAT_TMSF;
    ASSERT_EQ(mciSendCommandA(1, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set)), 0u);
    EXPECT_EQ(mciSendCommandA(1, MCI_SET, MCI_SET_DOOR_OPEN, 0), 0u);
    EXPECT_EQ(journal_lines(), (std::vector<std::string>{
                                   "mciSendStringA(\"status cdaudio mode\", 128, NULL) = 0 \"stopped\"",
                                   "mciSendCommandA(1, MCI_SET, MCI_SET_TIME_FORMAT, {time format 10}) = 0",
                                   "mciSendCommandA(1, MCI_SET, MCI_SET_DOOR_OPEN, NULL) = 0",
                               }));
}

TEST_F(Mci, TheFaultPlanFailsChosenCommands) {
    insert({100});
    machine().plan_fault({.function = "mciSendStringA", .argument_pattern = "set cdaudio time format*",
                          .error = MCIERR_HARDWARE});
    machine().plan_fault({.function = "mciSendCommandA", .argument_pattern = "MCI_SET", .error = MCIERR_DEVICE_NOT_READY});
    EXPECT_EQ(send("open cdaudio"), 0u);
    EXPECT_EQ(send("set cdaudio time format tmsf"), static_cast<MCIERROR>(MCIERR_HARDWARE));
    EXPECT_EQ(reply_of("status cdaudio time format"), "msf") << "an injected failure does nothing";
    EXPECT_EQ(mciSendCommandA(1, MCI_SET, MCI_SET_DOOR_OPEN, 0), static_cast<MCIERROR>(MCIERR_DEVICE_NOT_READY));
    EXPECT_FALSE(machine().cd_drive().door_open);
    EXPECT_EQ(mciSendCommandA(1, MCI_SET, MCI_SET_DOOR_OPEN, 0), 0u) << "the rule was for the first call";
    EXPECT_EQ(machine().injected_faults(), 2u);
}

TEST_F(Mci, ErrorTexts) {
    char text[128];
    ASSERT_TRUE(mciGetErrorStringA(MCIERR_CANNOT_LOAD_DRIVER, text, sizeof text));
    EXPECT_STREQ(text, "There is an undetectable problem in loading the specified device driver.");
    ASSERT_TRUE(mciGetErrorStringA(MCIERR_DEVICE_NOT_READY, text, 10));
    EXPECT_STREQ(text, "The devic") << "cut to the buffer";
    EXPECT_FALSE(mciGetErrorStringA(12345, text, sizeof text));
    EXPECT_STREQ(text, "");
}

TEST_F(Mci, ResetForgetsDevicesAndTheDrive) {
    insert({100});
    ASSERT_EQ(send("open cdaudio"), 0u);
    machine().reset();
    EXPECT_FALSE(machine().cd_drive().installed);
    EXPECT_EQ(mciSendCommandA(1, MCI_STOP, 0, 0), static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_ID));
    EXPECT_EQ(send("open cdaudio"), static_cast<MCIERROR>(MCIERR_CANNOT_LOAD_DRIVER));
}

}  // namespace
}  // namespace winsim::testing

// The audio mixer: its variants as the radio's open sequence meets them, the
// volume control's bounds and value, the handles.
#include <string>

#include "platform/sim/machine/machine.h"
#include "platform/tests/machine_fixture.h"
#include "platform/windows_api.h"

namespace winsim::testing {
namespace {

using Mixer = MachineTest;

// Where the open sequence stops: 0 open, 1 line, 2 controls, 3 details, 4 all found.
struct Opened {
    HMIXER handle = nullptr;
    MMRESULT failure = MMSYSERR_NOERROR;
    int steps = 0;
    MIXERCONTROLA control{};
    MIXERCONTROLDETAILS details{};
    MIXERCONTROLDETAILS_UNSIGNED value{};
};

// Opens mixer 0 and finds its CD line's volume control as the radio does:
// the handle with no object flag.
void open_cd_volume(Opened& opened) {
    if ((opened.failure = mixerOpen(&opened.handle, 0, 0, 0, 0)) != MMSYSERR_NOERROR) return;
    opened.steps = 1;
    const auto object = reinterpret_cast<HMIXEROBJ>(opened.handle);
    MIXERLINEA line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC;
    if ((opened.failure = mixerGetLineInfoA(object, &line, MIXER_GETLINEINFOF_COMPONENTTYPE)) != 0) return;
    opened.steps = 2;
    MIXERLINECONTROLSA controls{};
    controls.cbStruct = sizeof controls;
    controls.dwLineID = line.dwLineID;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof opened.control;
    controls.pamxctrl = &opened.control;
    opened.control.cbStruct = sizeof opened.control;
    if ((opened.failure = mixerGetLineControlsA(object, &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE)) != 0) return;
    opened.steps = 3;
    opened.details.cbStruct = sizeof opened.details;
    opened.details.dwControlID = opened.control.dwControlID;
    opened.details.cChannels = 1;
    opened.details.cMultipleItems = 0;
    opened.details.cbDetails = sizeof opened.value;
    opened.details.paDetails = &opened.value;
    if ((opened.failure = mixerGetControlDetailsA(object, &opened.details, MIXER_GETCONTROLDETAILSF_VALUE)) != 0) return;
    opened.steps = 4;
}

TEST_F(Mixer, EachVariantStopsTheOpenSequenceWhereItShould) {
    struct Case {
        MixerSetup setup;
        int steps;
        MMRESULT failure;
    } cases[] = {
        {{MixerKind::none}, 0, MMSYSERR_BADDEVICEID},
        {{MixerKind::no_cd_line}, 1, MIXERR_INVALLINE},
        {{MixerKind::no_cd_volume}, 2, MIXERR_INVALCONTROL},
        {{MixerKind::cd_volume}, 4, MMSYSERR_NOERROR},
    };
    for (const Case& c : cases) {
        machine().reset();
        machine().set_mixer(c.setup);
        Opened opened;
        open_cd_volume(opened);
        EXPECT_EQ(opened.steps, c.steps) << static_cast<int>(c.setup.kind);
        EXPECT_EQ(opened.failure, c.failure) << static_cast<int>(c.setup.kind);
        EXPECT_EQ(mixerGetNumDevs(), c.setup.kind == MixerKind::none ? 0u : 1u);
        EXPECT_EQ(machine().mixer().open_handles, c.steps == 0 ? 0u : 1u);
        EXPECT_EQ(mixerClose(opened.handle), c.steps == 0 ? MMSYSERR_INVALHANDLE : MMSYSERR_NOERROR)
            << "closing the handle 0 of a failed open fails";
        EXPECT_EQ(machine().mixer().open_handles, 0u);
    }
    machine().reset();
    EXPECT_EQ(machine().mixer().setup.kind, MixerKind::no_cd_line) << "a reset machine's mixer has no CD line";
}

TEST_F(Mixer, TheVolumeControlHasItsBoundsAndTheValueSetIsReadBack) {
    machine().set_mixer({MixerKind::cd_volume, 100, 1100, 600});
    Opened opened;
    open_cd_volume(opened);
    ASSERT_EQ(opened.steps, 4);
    EXPECT_EQ(opened.control.Bounds.dwMinimum, 100u);
    EXPECT_EQ(opened.control.Bounds.dwMaximum, 1100u);
    EXPECT_EQ(opened.value.dwValue, 600u);
    EXPECT_EQ(machine().mixer().cd_volume, (std::vector<std::uint32_t>{600, 600}));

    const auto object = reinterpret_cast<HMIXEROBJ>(opened.handle);
    struct Case {
        DWORD value;
        MMRESULT result;
        std::uint32_t read;
    } cases[] = {
        {1100, MMSYSERR_NOERROR, 1100}, {100, MMSYSERR_NOERROR, 100}, {550, MMSYSERR_NOERROR, 550},
        {99, MIXERR_INVALVALUE, 550},   {1101, MIXERR_INVALVALUE, 550},
    };
    for (const Case& c : cases) {
        opened.value.dwValue = c.value;
        EXPECT_EQ(mixerSetControlDetails(object, &opened.details, MIXER_SETCONTROLDETAILSF_VALUE), c.result) << c.value;
        EXPECT_EQ(machine().mixer().cd_volume, (std::vector<std::uint32_t>{c.read, c.read})) << c.value;
    }
    EXPECT_EQ(machine().mixer().volume_sets, 3u);

    // Both channels at once, then one value for both reads the louder.
    MIXERCONTROLDETAILS_UNSIGNED channels[2] = {{200}, {900}};
    MIXERCONTROLDETAILS both = opened.details;
    both.cChannels = 2;
    both.paDetails = channels;
    ASSERT_EQ(mixerSetControlDetails(object, &both, MIXER_SETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
    EXPECT_EQ(machine().mixer().cd_volume, (std::vector<std::uint32_t>{200, 900}));
    ASSERT_EQ(mixerGetControlDetailsA(object, &opened.details, MIXER_GETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
    EXPECT_EQ(opened.value.dwValue, 900u);
    EXPECT_EQ(mixerClose(opened.handle), MMSYSERR_NOERROR);
    EXPECT_EQ(mixerClose(opened.handle), MMSYSERR_INVALHANDLE) << "a handle closes once";
}

TEST_F(Mixer, QueriesCheckTheirRecordsAndObjects) {
    machine().set_mixer({MixerKind::cd_volume});
    HMIXER handle = nullptr;
    ASSERT_EQ(mixerOpen(&handle, 0, 0, 0, 0), MMSYSERR_NOERROR);
    const auto object = reinterpret_cast<HMIXEROBJ>(handle);
    MIXERLINEA line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC;
    struct Case {
        HMIXEROBJ object;
        DWORD flags;
        DWORD size;
        MMRESULT result;
    } cases[] = {
        {object, MIXER_GETLINEINFOF_COMPONENTTYPE, sizeof line, MMSYSERR_NOERROR},
        {object, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE, sizeof line, MMSYSERR_NOERROR},
        {nullptr, MIXER_GETLINEINFOF_COMPONENTTYPE, sizeof line, MMSYSERR_NOERROR},  // mixer device 0
        {reinterpret_cast<HMIXEROBJ>(1), MIXER_GETLINEINFOF_COMPONENTTYPE, sizeof line, MMSYSERR_BADDEVICEID},
        {nullptr, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE, sizeof line, MMSYSERR_INVALHANDLE},
        {object, MIXER_GETLINEINFOF_COMPONENTTYPE, sizeof line - 1, MMSYSERR_INVALPARAM},
        {object, 0x0000000E, sizeof line, MMSYSERR_INVALFLAG},
    };
    for (const Case& c : cases) {
        MIXERLINEA asked = line;
        asked.cbStruct = c.size;
        EXPECT_EQ(mixerGetLineInfoA(c.object, &asked, c.flags), c.result) << std::hex << c.flags << " " << c.size;
        if (c.result == MMSYSERR_NOERROR) {
            EXPECT_STREQ(asked.szName, "CD Audio");
            EXPECT_EQ(asked.cControls, 1u);
            EXPECT_NE(asked.fdwLine & MIXERLINE_LINEF_SOURCE, 0u);
        }
    }
    EXPECT_EQ(mixerOpen(nullptr, 0, 0, 0, 0), MMSYSERR_INVALPARAM);
    EXPECT_EQ(mixerOpen(&handle, 1, 0, 0, 0), MMSYSERR_BADDEVICEID);
}

TEST_F(Mixer, JournalAndFaultPlan) {
    machine().set_mixer({MixerKind::cd_volume, 0, 65535, 65535});
    machine().plan_fault({.function = "mixerOpen", .error = MMSYSERR_NODRIVER});
    HMIXER handle = nullptr;
    EXPECT_EQ(mixerOpen(&handle, 0, 0, 0, 0), MMSYSERR_NODRIVER);
    EXPECT_EQ(machine().mixer().open_handles, 0u);
    machine().clear_journal();
    Opened opened;
    open_cd_volume(opened);
    ASSERT_EQ(opened.steps, 4);
    opened.value.dwValue = 32767;
    ASSERT_EQ(mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(opened.handle), &opened.details, 0), 0u);
    const std::vector<std::string> lines = journal_lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "mixerOpen(0, 0x0, 0x0, 0x0) = 0 0xD00000");
    EXPECT_EQ(lines[1], "mixerGetLineInfoA(0xD00000, {component type 0x1005}, 0x3) = 0 {line 0x10000, controls 1, "
                        "\"CD Audio\"}");
    EXPECT_EQ(lines[2], "mixerGetLineControlsA(0xD00000, {line 0x10000, type 0x50030001, controls 1}, 0x2) = 0 "
                        "{control 3, bounds 0..65535}");
    EXPECT_EQ(lines[3], "mixerGetControlDetailsA(0xD00000, {control 3, channels 1, items 0, size 4}, 0x0) = 0 "
                        "{values 65535}");
    EXPECT_EQ(lines[4], "mixerSetControlDetails(0xD00000, {control 3, channels 1, items 0, size 4, values 32767}, "
                        "0x0) = 0");
}

}  // namespace
}  // namespace winsim::testing

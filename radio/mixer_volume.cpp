#include "radio/mixer_volume.h"

constinit HMIXER mixer_handle = nullptr;

namespace {

const char* const error_caption = "Volume Control Error";

// The records of the mixer's own API. The line is asked for by its
// component type; the control record receives the line's volume control.
constinit MIXERLINEA cd_line = {.cbStruct = sizeof(MIXERLINEA)};
constinit MIXERCONTROLA volume_control = {.cbStruct = sizeof(MIXERCONTROLA)};
constinit MIXERLINECONTROLSA line_controls = {.cbStruct = sizeof(MIXERLINECONTROLSA)};
// All zero until the open has found the control: until then no mixer takes
// it, and a set changes nothing.
constinit MIXERCONTROLDETAILS volume_details = {};
constinit MIXERCONTROLDETAILS_UNSIGNED volume_value = {};
constinit DWORD volume_minimum = 0;
constinit DWORD volume_maximum = 0;

HMIXEROBJ mixer_object() { return reinterpret_cast<HMIXEROBJ>(mixer_handle); }

void tell_error(const char* text) { MessageBoxA(GetActiveWindow(), text, error_caption, MB_OK | MB_ICONERROR); }

}  // namespace

int mixer_volume_open() {
    if (mixerOpen(&mixer_handle, 0, 0, 0, 0) != MMSYSERR_NOERROR) {
        mixer_handle = nullptr;
        tell_error("Unable to open Mixer Controls.");
        return 0;
    }

    cd_line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC;
    if (mixerGetLineInfoA(mixer_object(), &cd_line, MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR) return 0;

    line_controls.dwLineID = cd_line.dwLineID;
    line_controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    line_controls.cControls = 1;
    line_controls.cbmxctrl = sizeof(MIXERCONTROLA);
    line_controls.pamxctrl = &volume_control;
    if (mixerGetLineControlsA(mixer_object(), &line_controls, MIXER_GETLINECONTROLSF_ONEBYTYPE) != MMSYSERR_NOERROR)
        return 0;

    volume_minimum = volume_control.Bounds.dwMinimum;
    volume_maximum = volume_control.Bounds.dwMaximum;
    // One value for every channel.
    volume_details.cbStruct = sizeof(MIXERCONTROLDETAILS);
    volume_details.dwControlID = volume_control.dwControlID;
    volume_details.cChannels = 1;
    volume_details.cMultipleItems = 0;
    volume_details.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
    volume_details.paDetails = &volume_value;
    if (mixerGetControlDetailsA(mixer_object(), &volume_details, MIXER_GETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR)
        return 0;
    return 1;
}

void mixer_volume_set(std::int32_t level) {
    // Whole percent, truncated toward zero, then clamped.
    std::int32_t percent = (level + 10000) / 100;
    if (percent > 100) percent = 100;
    if (percent < 0) percent = 0;
    // The standard volume control starts at 0, so the minimum is not added
    // back.
    volume_value.dwValue = static_cast<DWORD>(static_cast<std::uint32_t>(percent) *
                                              static_cast<std::uint32_t>(volume_maximum - volume_minimum) / 100u);
    mixerSetControlDetails(mixer_object(), &volume_details, MIXER_SETCONTROLDETAILSF_VALUE);
}

int mixer_volume_close() {
    if (mixerClose(mixer_handle) != MMSYSERR_NOERROR) {
        tell_error("Unable to close Mixer Controls.");
        return 0;
    }
    mixer_handle = nullptr;
    return 1;
}

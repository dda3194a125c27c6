// The winmm audio mixer functions on the machine's mixer (mixer_device.h).
//
// The object a query names: with MIXER_OBJECTF_HMIXER a handle of
// mixerOpen; with MIXER_OBJECTF_MIXER (0, no object flag) a mixer device
// number or, as Windows also takes it, a handle of mixerOpen. Other objects
// (wave, MIDI and auxiliary devices) are not simulated. No notifications
// are sent to a callback given to mixerOpen.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/include/winmm.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/winmm/mixer_device.h"
#include "platform/sim/winmm/winmm_state.h"

namespace winsim {
namespace {

constexpr DWORD object_mask = 0xF0000000;
constexpr DWORD query_mask = 0x0000000F;

std::string hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%lX", static_cast<unsigned long>(value));
    return text;
}

MMRESULT planned(const Call& call) {
    return call.planned_error() != 0 ? static_cast<MMRESULT>(call.planned_error()) : MMSYSERR_ERROR;
}

// The mixer a query's object names; the machine is held.
MMRESULT resolve(WinmmState& winmm, HMIXEROBJ object, DWORD flags) {
    const DWORD kind = flags & object_mask;
    if (kind == MIXER_OBJECTF_HMIXER) return winmm.mixer.is_open(object) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
    if (kind != MIXER_OBJECTF_MIXER) return MMSYSERR_NOTSUPPORTED;
    if (winmm.mixer.is_open(object)) return MMSYSERR_NOERROR;
    return reinterpret_cast<std::uintptr_t>(object) < winmm.mixer.device_count() ? MMSYSERR_NOERROR
                                                                                     : MMSYSERR_BADDEVICEID;
}

void copy_name(char* to, std::size_t size, const std::string& name) {
    std::memset(to, 0, size);
    std::memcpy(to, name.data(), std::min(name.size(), size - 1));
}

void fill_line(MIXERLINEA& record, const MixerLineModel& line) {
    const DWORD size = record.cbStruct;
    std::memset(&record, 0, sizeof record);
    record.cbStruct = size;
    record.dwDestination = line.destination;
    record.dwSource = line.source;
    record.dwLineID = line.id;
    record.fdwLine = MIXERLINE_LINEF_ACTIVE | (line.is_source ? MIXERLINE_LINEF_SOURCE : 0);
    record.dwComponentType = line.component_type;
    record.cChannels = line.channels;
    record.cConnections = line.connections;
    record.cControls = static_cast<DWORD>(line.controls.size());
    copy_name(record.szShortName, sizeof record.szShortName, line.short_name);
    copy_name(record.szName, sizeof record.szName, line.name);
    record.Target.dwType = line.target_type;
    record.Target.dwDeviceID = 0;
    record.Target.wMid = 1;
    record.Target.wPid = 104;
    record.Target.vDriverVersion = 0x0100;
    copy_name(record.Target.szPname, sizeof record.Target.szPname, "Simulated Mixer");
}

void fill_control(MIXERCONTROLA& record, const MixerControlModel& control) {
    std::memset(&record, 0, sizeof record);
    record.cbStruct = sizeof record;
    record.dwControlID = control.id;
    record.dwControlType = control.type;
    copy_name(record.szShortName, sizeof record.szShortName, control.short_name);
    copy_name(record.szName, sizeof record.szName, control.name);
    record.Bounds.dwMinimum = control.minimum;
    record.Bounds.dwMaximum = control.maximum;
    record.Metrics.cSteps = control.maximum - control.minimum;
}

std::string line_fields(const MIXERLINEA* line, DWORD query) {
    if (line == nullptr) return "NULL";
    switch (query) {
        case MIXER_GETLINEINFOF_DESTINATION: return "{destination " + std::to_string(line->dwDestination) + "}";
        case MIXER_GETLINEINFOF_SOURCE:
            return "{destination " + std::to_string(line->dwDestination) + ", source " +
                   std::to_string(line->dwSource) + "}";
        case MIXER_GETLINEINFOF_LINEID: return "{line " + hex(line->dwLineID) + "}";
        case MIXER_GETLINEINFOF_COMPONENTTYPE: return "{component type " + hex(line->dwComponentType) + "}";
        case MIXER_GETLINEINFOF_TARGETTYPE: return "{target type " + std::to_string(line->Target.dwType) + "}";
        default: return "{}";
    }
}

std::string controls_fields(const MIXERLINECONTROLSA* controls, DWORD query) {
    if (controls == nullptr) return "NULL";
    std::string fields = "{line " + hex(controls->dwLineID);
    if (query == MIXER_GETLINECONTROLSF_ONEBYTYPE) fields += ", type " + hex(controls->dwControlType);
    if (query == MIXER_GETLINECONTROLSF_ONEBYID) fields += ", control " + std::to_string(controls->dwControlID);
    return fields + ", controls " + std::to_string(controls->cControls) + "}";
}

std::string details_fields(const MIXERCONTROLDETAILS* details) {
    if (details == nullptr) return "NULL";
    return "{control " + std::to_string(details->dwControlID) + ", channels " + std::to_string(details->cChannels) +
           ", items " + std::to_string(details->cMultipleItems) + ", size " + std::to_string(details->cbDetails) + "}";
}

std::string values_text(const DWORD* values, DWORD count) {
    std::string text = "{values";
    for (DWORD n = 0; n < count; ++n) text += " " + std::to_string(values[n]);
    return text + "}";
}

// The control and the channel count a details record addresses, checked
// as the driver checks it: a value control of 4-byte values, one channel
// (all channels alike) or each of the line's.
MMRESULT addressed_control(WinmmState& winmm, const MIXERCONTROLDETAILS* details, MixerControlModel** control) {
    if (details == nullptr || details->cbStruct < sizeof(MIXERCONTROLDETAILS)) return MMSYSERR_INVALPARAM;
    MixerLineModel* line = nullptr;
    *control = winmm.mixer.control(details->dwControlID, &line);
    if (*control == nullptr) return MIXERR_INVALCONTROL;
    if (details->cChannels != 1 && details->cChannels != line->channels) return MMSYSERR_INVALPARAM;
    if (details->cMultipleItems != 0) return MMSYSERR_INVALPARAM;
    if (details->cbDetails != sizeof(MIXERCONTROLDETAILS_UNSIGNED) || details->paDetails == nullptr)
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

}  // namespace
}  // namespace winsim

namespace arg = winsim::arg;

extern "C" {

UINT WINAPI mixerGetNumDevs() {
    winsim::Call call("mixerGetNumDevs", {}, winsim::Errors::none);
    winsim::WinmmLock machine;
    return call.returns(machine->mixer.device_count());
}

MMRESULT WINAPI mixerOpen(LPHMIXER mixer, UINT mixer_id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
    winsim::Call call("mixerOpen", {arg::number(mixer_id), arg::hex(callback), arg::hex(instance), arg::hex(flags)},
                      winsim::Errors::own);
    if (call.injected()) return call.fails(winsim::planned(call), winsim::planned(call));
    auto fail = [&](MMRESULT error) { return call.fails(error, error); };
    if (mixer == nullptr) return fail(MMSYSERR_INVALPARAM);
    const DWORD callback_kind = flags & CALLBACK_TYPEMASK;
    if ((flags & ~(CALLBACK_TYPEMASK | winsim::object_mask)) != 0) return fail(MMSYSERR_INVALFLAG);
    if (callback_kind != CALLBACK_NULL && callback_kind != CALLBACK_WINDOW && callback_kind != CALLBACK_FUNCTION)
        return fail(MMSYSERR_INVALFLAG);
    if ((flags & winsim::object_mask) != MIXER_OBJECTF_MIXER) return fail(MMSYSERR_NOTSUPPORTED);
    winsim::WinmmLock machine;
    if (machine->mixer.device_count() == 0) return fail(MMSYSERR_BADDEVICEID);
    if (mixer_id >= machine->mixer.device_count()) return fail(MMSYSERR_BADDEVICEID);
    *mixer = machine->mixer.open();
    return call.returns(static_cast<MMRESULT>(MMSYSERR_NOERROR), {arg::number(0), arg::handle(*mixer)});
}

MMRESULT WINAPI mixerClose(HMIXER mixer) {
    winsim::Call call("mixerClose", {arg::handle(mixer)}, winsim::Errors::own);
    if (call.injected()) return call.fails(winsim::planned(call), winsim::planned(call));
    winsim::WinmmLock machine;
    if (!machine->mixer.close(mixer)) return call.fails(static_cast<MMRESULT>(MMSYSERR_INVALHANDLE), MMSYSERR_INVALHANDLE);
    return call.returns(static_cast<MMRESULT>(MMSYSERR_NOERROR));
}

MMRESULT WINAPI mixerGetLineInfoA(HMIXEROBJ mixer, LPMIXERLINEA line, DWORD flags) {
    const DWORD query = flags & winsim::query_mask;
    winsim::Call call("mixerGetLineInfoA",
                      {arg::handle(mixer), arg::literal(winsim::line_fields(line, query)), arg::hex(flags)},
                      winsim::Errors::own);
    if (call.injected()) return call.fails(winsim::planned(call), winsim::planned(call));
    auto fail = [&](MMRESULT error) { return call.fails(error, error); };
    if ((flags & ~(winsim::object_mask | winsim::query_mask)) != 0 || query > MIXER_GETLINEINFOF_TARGETTYPE)
        return fail(MMSYSERR_INVALFLAG);
    if (line == nullptr || line->cbStruct < sizeof(MIXERLINEA)) return fail(MMSYSERR_INVALPARAM);
    winsim::WinmmLock machine;
    if (MMRESULT error = winsim::resolve(*machine, mixer, flags)) return fail(error);

    const winsim::MixerLineModel* found = nullptr;
    for (const winsim::MixerLineModel& candidate : machine->mixer.lines()) {
        bool match = false;
        switch (query) {
            case MIXER_GETLINEINFOF_DESTINATION:
                match = !candidate.is_source && candidate.destination == line->dwDestination;
                break;
            case MIXER_GETLINEINFOF_SOURCE:
                match = candidate.is_source && candidate.destination == line->dwDestination &&
                        candidate.source == line->dwSource;
                break;
            case MIXER_GETLINEINFOF_LINEID: match = candidate.id == line->dwLineID; break;
            case MIXER_GETLINEINFOF_COMPONENTTYPE: match = candidate.component_type == line->dwComponentType; break;
            case MIXER_GETLINEINFOF_TARGETTYPE: match = candidate.target_type == line->Target.dwType; break;
        }
        if (match) {
            found = &candidate;
            break;
        }
    }
    if (found == nullptr) return fail(MIXERR_INVALLINE);
    winsim::fill_line(*line, *found);
    return call.returns(static_cast<MMRESULT>(MMSYSERR_NOERROR),
                        {arg::number(0), arg::literal("{line " + winsim::hex(found->id) + ", controls " +
                                                      std::to_string(found->controls.size()) + ", " +
                                                      arg::utf8(found->name).shown + "}")});
}

MMRESULT WINAPI mixerGetLineControlsA(HMIXEROBJ mixer, LPMIXERLINECONTROLSA controls, DWORD flags) {
    const DWORD query = flags & winsim::query_mask;
    winsim::Call call("mixerGetLineControlsA",
                      {arg::handle(mixer), arg::literal(winsim::controls_fields(controls, query)), arg::hex(flags)},
                      winsim::Errors::own);
    if (call.injected()) return call.fails(winsim::planned(call), winsim::planned(call));
    auto fail = [&](MMRESULT error) { return call.fails(error, error); };
    if ((flags & ~(winsim::object_mask | winsim::query_mask)) != 0 || query > MIXER_GETLINECONTROLSF_ONEBYTYPE)
        return fail(MMSYSERR_INVALFLAG);
    if (controls == nullptr || controls->cbStruct < sizeof(MIXERLINECONTROLSA) || controls->pamxctrl == nullptr ||
        controls->cbmxctrl < sizeof(MIXERCONTROLA))
        return fail(MMSYSERR_INVALPARAM);
    winsim::WinmmLock machine;
    if (MMRESULT error = winsim::resolve(*machine, mixer, flags)) return fail(error);

    if (query == MIXER_GETLINECONTROLSF_ONEBYID) {
        const winsim::MixerControlModel* control = machine->mixer.control(controls->dwControlID);
        if (control == nullptr) return fail(MIXERR_INVALCONTROL);
        winsim::fill_control(controls->pamxctrl[0], *control);
    } else {
        const winsim::MixerLineModel* line = machine->mixer.line(controls->dwLineID);
        if (line == nullptr) return fail(MIXERR_INVALLINE);
        if (query == MIXER_GETLINECONTROLSF_ALL) {
            if (controls->cControls != line->controls.size() || line->controls.empty()) return fail(MMSYSERR_INVALPARAM);
            // Records follow one another at the caller's record size.
            auto* at = reinterpret_cast<unsigned char*>(controls->pamxctrl);
            for (const winsim::MixerControlModel& control : line->controls) {
                winsim::fill_control(*reinterpret_cast<MIXERCONTROLA*>(at), control);
                at += controls->cbmxctrl;
            }
        } else {
            if (controls->cControls != 1) return fail(MMSYSERR_INVALPARAM);
            const winsim::MixerControlModel* found = nullptr;
            for (const winsim::MixerControlModel& control : line->controls)
                if (control.type == controls->dwControlType && found == nullptr) found = &control;
            if (found == nullptr) return fail(MIXERR_INVALCONTROL);
            winsim::fill_control(controls->pamxctrl[0], *found);
        }
    }
    const MIXERCONTROLA& first = controls->pamxctrl[0];
    return call.returns(static_cast<MMRESULT>(MMSYSERR_NOERROR),
                        {arg::number(0), arg::literal("{control " + std::to_string(first.dwControlID) + ", bounds " +
                                                      std::to_string(first.Bounds.dwMinimum) + ".." +
                                                      std::to_string(first.Bounds.dwMaximum) + "}")});
}

MMRESULT WINAPI mixerGetControlDetailsA(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags) {
    winsim::Call call("mixerGetControlDetailsA",
                      {arg::handle(mixer), arg::literal(winsim::details_fields(details)), arg::hex(flags)},
                      winsim::Errors::own);
    if (call.injected()) return call.fails(winsim::planned(call), winsim::planned(call));
    auto fail = [&](MMRESULT error) { return call.fails(error, error); };
    const DWORD query = flags & winsim::query_mask;
    if ((flags & ~(winsim::object_mask | winsim::query_mask)) != 0 || query > MIXER_GETCONTROLDETAILSF_LISTTEXT)
        return fail(MMSYSERR_INVALFLAG);
    // No control of this mixer has a list of items.
    if (query == MIXER_GETCONTROLDETAILSF_LISTTEXT) return fail(MMSYSERR_INVALPARAM);
    winsim::WinmmLock machine;
    if (MMRESULT error = winsim::resolve(*machine, mixer, flags)) return fail(error);
    winsim::MixerControlModel* control = nullptr;
    if (MMRESULT error = winsim::addressed_control(*machine, details, &control)) return fail(error);
    auto* values = static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails);
    if (details->cChannels == 1) {
        // One value for all channels: the loudest of them, as a volume slider shows it.
        DWORD loudest = 0;
        for (DWORD value : control->values) loudest = std::max(loudest, value);
        values[0].dwValue = loudest;
    } else {
        for (DWORD n = 0; n < details->cChannels; ++n) values[n].dwValue = control->values[n];
    }
    std::vector<DWORD> shown;
    for (DWORD n = 0; n < details->cChannels; ++n) shown.push_back(values[n].dwValue);
    return call.returns(static_cast<MMRESULT>(MMSYSERR_NOERROR),
                        {arg::number(0), arg::literal(winsim::values_text(shown.data(), details->cChannels))});
}

MMRESULT WINAPI mixerSetControlDetails(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags) {
    std::string fields = winsim::details_fields(details);
    if (details != nullptr && details->paDetails != nullptr && details->cbDetails == sizeof(DWORD) &&
        details->cChannels >= 1 && details->cChannels <= 2) {
        // "{control 3, ..., size 4}" and "{values 1 2}" as one record.
        fields.pop_back();
        fields += ", " + winsim::values_text(static_cast<const DWORD*>(details->paDetails), details->cChannels).substr(1);
    }
    winsim::Call call("mixerSetControlDetails", {arg::handle(mixer), arg::literal(fields), arg::hex(flags)},
                      winsim::Errors::own);
    if (call.injected()) return call.fails(winsim::planned(call), winsim::planned(call));
    auto fail = [&](MMRESULT error) { return call.fails(error, error); };
    const DWORD query = flags & winsim::query_mask;
    if ((flags & ~(winsim::object_mask | winsim::query_mask)) != 0 || query > MIXER_SETCONTROLDETAILSF_CUSTOM)
        return fail(MMSYSERR_INVALFLAG);
    if (query == MIXER_SETCONTROLDETAILSF_CUSTOM) return fail(MMSYSERR_INVALPARAM);
    winsim::WinmmLock machine;
    if (MMRESULT error = winsim::resolve(*machine, mixer, flags)) return fail(error);
    winsim::MixerControlModel* control = nullptr;
    if (MMRESULT error = winsim::addressed_control(*machine, details, &control)) return fail(error);
    const auto* values = static_cast<const MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails);
    for (DWORD n = 0; n < details->cChannels; ++n)
        if (values[n].dwValue < control->minimum || values[n].dwValue > control->maximum) return fail(MIXERR_INVALVALUE);
    for (std::size_t n = 0; n < control->values.size(); ++n)
        control->values[n] = values[details->cChannels == 1 ? 0 : n].dwValue;
    winsim::MixerLineModel* line = nullptr;
    machine->mixer.control(control->id, &line);
    if (line != nullptr && line->component_type == MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC)
        machine->mixer.count_volume_set();
    return call.returns(static_cast<MMRESULT>(MMSYSERR_NOERROR));
}

}  // extern "C"

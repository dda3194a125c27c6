#include "platform/sim/winmm/mixer_device.h"

#include <algorithm>

namespace winsim {
namespace {

constexpr DWORD speakers_line = 0xFFFF0000;
constexpr DWORD speakers_volume = 1, wave_volume = 2, cd_volume = 3;

MixerControlModel volume_control(DWORD id, DWORD minimum, DWORD maximum, DWORD value, DWORD channels) {
    MixerControlModel control;
    control.id = id;
    control.type = MIXERCONTROL_CONTROLTYPE_VOLUME;
    control.short_name = "Volume";
    control.name = "Volume";
    control.minimum = minimum;
    control.maximum = maximum;
    control.values.assign(channels, value);
    return control;
}

}  // namespace

void MixerDevice::reset() {
    handles_.clear();
    next_handle_ = first_handle;
    configure(MixerSetup{});
}

void MixerDevice::configure(const MixerSetup& setup) {
    setup_ = setup;
    volume_sets_ = 0;
    lines_.clear();
    if (setup.kind == MixerKind::none) return;

    MixerLineModel speakers;
    speakers.id = speakers_line;
    speakers.component_type = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    speakers.target_type = MIXERLINE_TARGETTYPE_WAVEOUT;
    speakers.short_name = "Volume";
    speakers.name = "Master Volume";
    speakers.controls.push_back(volume_control(speakers_volume, 0, 65535, 65535, speakers.channels));

    MixerLineModel wave;
    wave.id = 0x00000000;
    wave.is_source = true;
    wave.source = 0;
    wave.component_type = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    wave.target_type = MIXERLINE_TARGETTYPE_WAVEOUT;
    wave.short_name = "Wave";
    wave.name = "Wave";
    wave.controls.push_back(volume_control(wave_volume, 0, 65535, 65535, wave.channels));

    lines_.push_back(speakers);
    lines_.push_back(wave);
    if (setup.kind != MixerKind::no_cd_line) {
        MixerLineModel cd;
        cd.id = 0x00010000;
        cd.is_source = true;
        cd.source = 1;
        cd.component_type = MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC;
        cd.short_name = "CD Audio";
        cd.name = "CD Audio";
        if (setup.kind == MixerKind::cd_volume)
            cd.controls.push_back(volume_control(cd_volume, setup.minimum, setup.maximum, setup.value, cd.channels));
        lines_.push_back(cd);
    }
    lines_[0].connections = static_cast<DWORD>(lines_.size() - 1);
}

MixerLineModel* MixerDevice::line(DWORD line_id) {
    for (MixerLineModel& line : lines_)
        if (line.id == line_id) return &line;
    return nullptr;
}

MixerControlModel* MixerDevice::control(DWORD control_id, MixerLineModel** owner) {
    for (MixerLineModel& line : lines_) {
        for (MixerControlModel& control : line.controls) {
            if (control.id != control_id) continue;
            if (owner != nullptr) *owner = &line;
            return &control;
        }
    }
    return nullptr;
}

HMIXER MixerDevice::open() {
    const auto handle = reinterpret_cast<HMIXER>(next_handle_);
    next_handle_ += 4;
    handles_.insert(handle);
    return handle;
}

bool MixerDevice::is_open(const void* handle) const { return handles_.count(handle) != 0; }

MixerState MixerDevice::state() const {
    MixerState state;
    state.setup = setup_;
    state.open_handles = static_cast<unsigned>(handles_.size());
    state.volume_sets = volume_sets_;
    for (const MixerLineModel& line : lines_)
        if (line.component_type == MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC)
            for (const MixerControlModel& control : line.controls)
                if (control.type == MIXERCONTROL_CONTROLTYPE_VOLUME)
                    state.cd_volume.assign(control.values.begin(), control.values.end());
    return state;
}

}  // namespace winsim

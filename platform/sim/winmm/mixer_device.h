// The simulated machine's audio mixer: none, or one mixer device with one
// destination line (the speakers, with a volume control) and its source
// lines: wave output (with a volume control) and, as the machine is set up,
// the CD audio line with or without a volume control of given bounds.
// mixerOpen hands out handles to it; the winmm mixer functions query and set
// its lines and controls.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/sim/include/winmm.h"
#include "platform/sim/machine/machine.h"

namespace winsim {

struct MixerControlModel {
    DWORD id = 0;
    DWORD type = 0;  // MIXERCONTROL_CONTROLTYPE_*
    std::string short_name, name;
    DWORD minimum = 0, maximum = 0;
    std::vector<DWORD> values;  // one per channel
};

struct MixerLineModel {
    DWORD id = 0;
    DWORD destination = 0, source = 0;
    bool is_source = false;
    DWORD component_type = 0;
    DWORD target_type = MIXERLINE_TARGETTYPE_UNDEFINED;
    DWORD channels = 2;
    DWORD connections = 0;
    std::string short_name, name;
    std::vector<MixerControlModel> controls;
};

class MixerDevice {
public:
    MixerDevice() { reset(); }
    // One mixer without a CD audio line, no handles open.
    void reset();
    // The mixer as set up; handles open stay open on the new mixer.
    void configure(const MixerSetup& setup);

    unsigned device_count() const { return setup_.kind == MixerKind::none ? 0 : 1; }
    std::vector<MixerLineModel>& lines() { return lines_; }
    MixerLineModel* line(DWORD line_id);
    MixerControlModel* control(DWORD control_id, MixerLineModel** line = nullptr);

    HMIXER open();
    bool close(HMIXER handle) { return handles_.erase(handle) != 0; }
    bool is_open(const void* handle) const;
    void count_volume_set() { ++volume_sets_; }

    MixerState state() const;

private:
    MixerSetup setup_;
    std::vector<MixerLineModel> lines_;
    std::set<const void*> handles_;
    std::uintptr_t next_handle_ = first_handle;
    unsigned volume_sets_ = 0;
    static constexpr std::uintptr_t first_handle = 0x00D00000;
};

}  // namespace winsim

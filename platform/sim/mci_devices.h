// The Media Control Interface of the simulated machine: the table of open
// MCI devices (identifiers and aliases) and the command messages they take.
// Both interfaces of winmm come here: mciSendCommandA passes its message on,
// and mciSendStringA parses its text into the same messages first, so a
// device the string interface opened is the device the message interface
// addresses, and the other way round.
//
// The one device type is "cdaudio" (MCI_DEVTYPE_CD_AUDIO), a driver over
// the machine's CD drive (cd_drive.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/sim/include/winmm.h"

namespace winsim {

struct MachineState;

struct MciDevice {
    MCIDEVICEID id = 0;
    std::string alias;  // the name commands address it by: its alias, else its type or element
    DWORD time_format = MCI_FORMAT_MSF;
};

class MciDevices {
public:
    void reset() { devices_.clear(); }
    // A device under the lowest identifier free, from 1.
    MciDevice& add(std::string alias);
    MciDevice* find(MCIDEVICEID id);
    // The device an alias names, compared without regard to case.
    MciDevice* find(std::string_view alias);
    bool remove(MCIDEVICEID id) { return devices_.erase(id) != 0; }
    void clear() { devices_.clear(); }
    unsigned count() const { return static_cast<unsigned>(devices_.size()); }

private:
    std::map<MCIDEVICEID, MciDevice> devices_;
};

// Runs one command message; the machine is held. `parameters` is the
// message's parameter record or null.
MCIERROR mci_command(MachineState& machine, MCIDEVICEID device, UINT message, DWORD flags, void* parameters);

// What the device type of an open names: "cdaudio" without regard to case.
bool is_cd_audio_type(std::string_view type);

// -- the CD audio driver (mci_cdaudio.cpp), for an open device
MCIERROR cd_audio_command(MachineState& machine, MciDevice& device, UINT message, DWORD flags, void* parameters);

// A position or length in the device's time format, as the string interface
// answers it: "mm:ss:ff" (MSF), "tt:mm:ss:ff" (TMSF) or milliseconds.
std::string mci_position_text(DWORD time_format, DWORD value);

}  // namespace winsim

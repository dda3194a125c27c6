// The Media Control Interface of the simulated machine: the command messages
// its devices take. Both interfaces of winmm come here: mciSendCommandA
// passes its message on, and mciSendStringA parses its text into the same
// messages first, so a device the string interface opened is the device the
// message interface addresses, and the other way round.
//
// The one device type is "cdaudio" (MCI_DEVTYPE_CD_AUDIO), a driver over
// the machine's CD drive (cd_drive.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/sim/include/winmm.h"
#include "platform/sim/winmm/mci_devices.h"
#include "platform/sim/winmm/winmm_state.h"

namespace winsim {

// Runs one command message; the machine is held. `parameters` is the
// message's parameter record or null.
MCIERROR mci_command(WinmmLock& machine, MCIDEVICEID device, UINT message, DWORD flags, void* parameters);

// What the device type of an open names: "cdaudio" without regard to case.
bool is_cd_audio_type(std::string_view type);

// -- the CD audio driver (mci_cdaudio.cpp), for an open device
MCIERROR cd_audio_command(WinmmLock& machine, MciDevice& device, UINT message, DWORD flags, void* parameters);

// A position or length in the device's time format, as the string interface
// answers it: "mm:ss:ff" (MSF), "tt:mm:ss:ff" (TMSF) or milliseconds.
std::string mci_position_text(DWORD time_format, DWORD value);

}  // namespace winsim

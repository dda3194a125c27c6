// The Media Control Interface's table of open MCI devices: identifiers and
// aliases, one table behind both interfaces of winmm (mci_commands.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/sim/include/winmm.h"

namespace winsim {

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

}  // namespace winsim

// Commands of the simulated machine, served in both builds. A script that
// uses one runs on the simulated machine: always in the Linux build, and in
// the Windows build with its modules' imports bound to the simulated layer
// the host carries (host/machine_link.h).
#pragma once

#include <string>

#include "host/script/command_table.h"
#include "platform/sim/machine/machine.h"

namespace host::script {

// Adds a command of the simulated machine: in its section, or with the checks.
inline void add_simulated(CommandTable& table, Command command) {
    command.section = command.section == Section::checks ? Section::checks : Section::machine;
    command.simulated_machine = true;
    table.add(std::move(command));
}

// Removes the folders `drive X: temporary` made. A script run removes its
// own at its end; scripts played on a live stage leave theirs to the stage.
void remove_temporary_folders();

inline winsim::Machine& machine() { return winsim::Machine::instance(); }

}  // namespace host::script

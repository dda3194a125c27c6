// Commands that only the simulated machine of the Linux build can serve:
// both builds list them (so the help is the same), and the Windows build,
// which has no `run` for them, skips a script that uses one.
#pragma once

#include <string>

#include "host/script/command_table.h"

#if !defined(_WIN32)
#include "platform/sim/machine/machine.h"
#endif

// The function that runs a simulated command in the Linux build, nothing in
// the Windows build (where the function is not compiled).
#if defined(_WIN32)
#define SIMULATED(function) nullptr
#else
#define SIMULATED(function) function
#endif

namespace host::script {

// Adds a command of the simulated machine: in its section, or with the checks.
inline void add_simulated(CommandTable& table, Command command) {
    command.section = command.section == Section::checks ? Section::checks : Section::machine;
    command.linux_only = true;
    table.add(std::move(command));
}

// Removes the folders `drive X: temporary` made. A script run removes its
// own at its end; scripts played on a live stage leave theirs to the stage.
void remove_temporary_folders();

#if !defined(_WIN32)
inline winsim::Machine& machine() { return winsim::Machine::instance(); }
#endif

}  // namespace host::script

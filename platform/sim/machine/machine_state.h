// The state behind the control plane, shared by every simulated function.
// One recursive mutex guards all of it: a simulated function may hold the
// machine while it records its call, and the host may drive the machine
// from another thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/sim/cd_drive.h"
#include "platform/sim/com_apartments.h"
#include "platform/sim/kernel_objects.h"
#include "platform/sim/machine/drives.h"
#include "platform/sim/machine/fault_plan.h"
#include "platform/sim/machine/journal.h"
#include "platform/sim/machine/machine.h"
#include "platform/sim/machine/modal_queue.h"
#include "platform/sim/mci_devices.h"
#include "platform/sim/media_graphs.h"
#include "platform/sim/mixer_device.h"
#include "platform/sim/sound_objects.h"

namespace winsim {

using ExitHandler = std::function<void(const char* function, unsigned code)>;

struct MachineState {
    std::recursive_mutex mutex;
    Journal journal;
    FaultPlan faults;
    std::uint64_t clock_ns = 0;
    ModalQueue modal;
    std::shared_ptr<const Machine::ModalResponder> modal_responder;  // none when null
    DWORD dialog_error = 0;  // what CommDlgExtendedError reports
    Drives drives;
    std::map<std::string, std::string> module_names;  // host path of a module -> its Windows file name
    KernelObjects objects;
    // devices
    CdDrive cd_drive;
    MciDevices mci;
    MixerDevice mixer;
    SoundObjects sound;
    MediaGraphs media;
    ComApartments com;
    // Every handler ever set stays here, so that replacing one never destroys
    // a handler that is running (it does not return).
    std::deque<ExitHandler> exit_handlers;
    const ExitHandler* exit_handler = nullptr;

    void reset();
};

MachineState& machine_state();

// The machine, held for the scope of one of these.
class MachineLock {
public:
    MachineLock() : state_(machine_state()), guard_(state_.mutex) {}
    MachineState* operator->() { return &state_; }
    MachineState& operator*() { return state_; }

private:
    MachineState& state_;
    std::lock_guard<std::recursive_mutex> guard_;
};

// A window about to open asks the modal responder, when one is set and no
// answer is queued, and queues what it answers. Call it without the machine
// held: the responder may wait for a person.
void ask_modal_responder(const ModalShown& shown);

// The Windows path GetModuleFileNameA gives for a module loaded from `host_path`.
std::string module_file_name(const std::string& host_path);

}  // namespace winsim

// The state behind the control plane, shared by every simulated function:
// the journal, the fault plan, the clock, the modal queue, the drives and
// process exit. Each DLL keeps the state of its own devices in its folder
// (kernel32/kernel32_state.h, winmm/winmm_state.h, ...) and reaches it
// through a DllLock; machine.cpp composes them all into the one machine.
// One recursive mutex guards all of it: a simulated function may hold the
// machine while it records its call, and the host may drive the machine
// from another thread.
#pragma once

#include <atomic>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/sim/machine/drives.h"
#include "platform/sim/machine/fault_plan.h"
#include "platform/sim/machine/host_threads.h"
#include "platform/sim/machine/journal.h"
#include "platform/sim/machine/machine.h"
#include "platform/sim/machine/modal_queue.h"

namespace winsim {

using ExitHandler = std::function<void(const char* function, unsigned code)>;

struct MachineState {
    RecursiveMutex mutex;
    Journal journal;
    FaultPlan faults;
    // Atomic: each panel update moves it without taking the lock while no
    // filter graph plays (Machine::set_clock_ns); every other reader and
    // writer holds the lock as before.
    std::atomic<std::uint64_t> clock_ns{0};
    ModalQueue modal;
    std::shared_ptr<const Machine::ModalResponder> modal_responder;  // none when null
    Drives drives;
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
    std::lock_guard<RecursiveMutex> guard_;
};

// One DLL's state, held with the machine: `->` and `*` reach the DLL's own
// state, `machine()` the control plane's (the drives, the modal queue).
// Each DLL's state header names its lock (`using WinmmLock =
// DllLock<WinmmState>`); the state's `held`, in machine.cpp, gives its place
// in the machine.
template <class DllState>
class DllLock {
public:
    DllLock() : state_(DllState::held(*machine_)) {}
    DllState* operator->() { return &state_; }
    DllState& operator*() { return state_; }
    MachineState& machine() { return *machine_; }
    std::uint64_t clock_ns() { return machine_->clock_ns; }

private:
    MachineLock machine_;
    DllState& state_;
};

// The machine clock as the modules read it (GetTickCount, timeGetTime):
// milliseconds of simulated time in 32 bits, wrapping after 49.7 days as on
// Windows. The wall clock is never read.
inline std::uint32_t clock_milliseconds() {
    MachineLock machine;
    return static_cast<std::uint32_t>((machine->clock_ns / 1'000'000) & 0xFFFFFFFFu);
}

// A window about to open asks the modal responder, when one is set and no
// answer is queued, and queues what it answers. Call it without the machine
// held: the responder may wait for a person.
void ask_modal_responder(const ModalShown& shown);

}  // namespace winsim

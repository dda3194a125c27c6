// COM on the simulated machine: the apartment each thread is in and how many
// initialisations it holds.
#pragma once

#include <map>

#include "platform/sim/machine/host_threads.h"
#include "platform/sim/machine/machine.h"

namespace winsim {

struct ComThread {
    ComApartment apartment = ComApartment::none;
    unsigned initializations = 0;
};

class ComApartments {
public:
    void reset() { threads_.clear(); }
    ComThread& thread(ThreadId id = current_thread_id()) { return threads_[id]; }

private:
    std::map<ThreadId, ComThread> threads_;
};

}  // namespace winsim

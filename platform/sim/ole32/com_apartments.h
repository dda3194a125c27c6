// COM on the simulated machine: the apartment each thread is in and how many
// initialisations it holds.
#pragma once

#include <map>
#include <thread>

#include "platform/sim/machine/machine.h"

namespace winsim {

struct ComThread {
    ComApartment apartment = ComApartment::none;
    unsigned initializations = 0;
};

class ComApartments {
public:
    void reset() { threads_.clear(); }
    ComThread& thread(std::thread::id id = std::this_thread::get_id()) { return threads_[id]; }

private:
    std::map<std::thread::id, ComThread> threads_;
};

}  // namespace winsim

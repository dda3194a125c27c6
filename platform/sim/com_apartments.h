// COM on the simulated machine: the apartment each thread is in and how many
// initialisations it holds, and the classes CoCreateInstance makes.
#pragma once

#include <map>
#include <thread>

#include "platform/sim/include/ole32.h"
#include "platform/sim/machine/call.h"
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

// An HRESULT as the journal shows it: 0x80070057, or 0 for S_OK; S_FALSE is 1.
Arg hresult_arg(HRESULT result);
// A GUID as the registry writes it: {3901CC3F-84B5-4FA4-BA35-AA8172B8A09B}.
Arg guid_arg(REFGUID guid);
// The error a planned fault gives an HRESULT function: the rule's, else E_FAIL.
HRESULT planned_hresult(const Call& call);

}  // namespace winsim

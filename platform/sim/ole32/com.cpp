// COM (ole32): each thread's initialisations counted as Windows counts them
// (S_OK the first time, S_FALSE after, RPC_E_CHANGED_MODE when the thread is
// in the other apartment; CoUninitialize undoes one and does nothing past
// the last), and CoCreateInstance of the classes the machine has, all in
// process: the DirectSound 8 object (CLSID_DirectSound8) and the DirectShow
// filter graph manager (CLSID_FilterGraph).
#include "platform/sim/include/dshow.h"
#include "platform/sim/include/dsound.h"
#include "platform/sim/include/ole32.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/ole32/com_calls.h"
#include "platform/sim/ole32/com_classes.h"
#include "platform/sim/ole32/ole32_state.h"

extern "C" {
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
}

namespace winsim {

namespace {

// A class CoCreateInstance makes: an object with one reference, as the
// interface asked for, or E_NOINTERFACE with nothing made.
struct ComClass {
    const CLSID* class_id;
    HRESULT (*make)(REFIID interface_id, void** object);
};

const ComClass com_classes[] = {
    {&CLSID_DirectSound8, make_sound_device},
    {&CLSID_FilterGraph, make_filter_graph},
};

HRESULT failed(Call& call, HRESULT result) {
    return call.fails(result, static_cast<std::uint32_t>(result), {hresult_arg(result)});
}

// The thread enters an apartment, or counts one more initialisation of it.
HRESULT enter(Call& call, ComApartment apartment) {
    Ole32Lock machine;
    ComThread& thread = machine->com.thread();
    if (thread.initializations == 0) {
        thread.apartment = apartment;
        thread.initializations = 1;
        return call.returns(S_OK, {hresult_arg(S_OK)});
    }
    if (thread.apartment != apartment) return failed(call, RPC_E_CHANGED_MODE);
    ++thread.initializations;
    return call.returns(S_FALSE, {hresult_arg(S_FALSE)});
}

}  // namespace
}  // namespace winsim

namespace arg = winsim::arg;

extern "C" {

HRESULT WINAPI CoInitialize(LPVOID reserved) {
    winsim::Call call("CoInitialize", {arg::handle(reserved)}, winsim::Errors::own);
    if (call.injected()) return winsim::failed(call, winsim::planned_hresult(call));
    if (reserved != nullptr) return winsim::failed(call, E_INVALIDARG);
    return winsim::enter(call, winsim::ComApartment::single_threaded);
}

HRESULT WINAPI CoInitializeEx(LPVOID reserved, DWORD coinit) {
    winsim::Call call("CoInitializeEx", {arg::handle(reserved), arg::hex(coinit)}, winsim::Errors::own);
    if (call.injected()) return winsim::failed(call, winsim::planned_hresult(call));
    const DWORD known = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;
    if (reserved != nullptr || (coinit & ~known) != 0) return winsim::failed(call, E_INVALIDARG);
    return winsim::enter(call, (coinit & COINIT_APARTMENTTHREADED) != 0 ? winsim::ComApartment::single_threaded
                                                                        : winsim::ComApartment::multithreaded);
}

void WINAPI CoUninitialize() {
    winsim::Call call("CoUninitialize", {}, winsim::Errors::none);
    winsim::Ole32Lock machine;
    winsim::ComThread& thread = machine->com.thread();
    if (thread.initializations > 0 && --thread.initializations == 0) thread.apartment = winsim::ComApartment::none;
    call.returns(thread.initializations, {arg::literal("(" + std::to_string(thread.initializations) + " left)")});
}

HRESULT WINAPI CoCreateInstance(REFCLSID class_id, LPUNKNOWN outer, DWORD context, REFIID interface_id,
                                LPVOID* object) {
    winsim::Call call("CoCreateInstance",
                      {winsim::guid_arg(class_id), arg::handle(outer), arg::hex(context), winsim::guid_arg(interface_id)},
                      winsim::Errors::own);
    if (object != nullptr) *object = nullptr;
    if (call.injected()) return winsim::failed(call, winsim::planned_hresult(call));
    if (object == nullptr) return winsim::failed(call, E_POINTER);
    {
        winsim::Ole32Lock machine;
        if (machine->com.thread().initializations == 0) return winsim::failed(call, CO_E_NOTINITIALIZED);
    }
    const winsim::ComClass* found = nullptr;
    for (const winsim::ComClass& candidate : winsim::com_classes)
        if (*candidate.class_id == class_id) found = &candidate;
    if (found == nullptr || (context & CLSCTX_INPROC_SERVER) == 0) return winsim::failed(call, REGDB_E_CLASSNOTREG);
    if (outer != nullptr) return winsim::failed(call, CLASS_E_NOAGGREGATION);
    const HRESULT made = found->make(interface_id, object);
    if (FAILED(made)) return winsim::failed(call, made);
    return call.returns(S_OK, {winsim::hresult_arg(S_OK), arg::handle(*object)});
}

}  // extern "C"

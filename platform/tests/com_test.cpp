// COM initialisation counted per thread, the apartment a thread is already
// in, the fault plan, and the classes CoCreateInstance makes.
#include <thread>

#include "platform/sim/machine/machine.h"
#include "platform/tests/machine_fixture.h"
#include "platform/windows_api.h"

namespace winsim::testing {
namespace {

using Com = MachineTest;

TEST_F(Com, InitialisationsAreCountedPerThreadAsWindowsCountsThem) {
    struct Step {
        const char* call;
        HRESULT result;
        unsigned count;
    } steps[] = {
        {"CoInitialize", S_OK, 1},          {"CoInitialize", S_FALSE, 2},
        {"CoInitializeEx multi", RPC_E_CHANGED_MODE, 2}, {"CoInitializeEx single", S_FALSE, 3},
        {"CoUninitialize", S_OK, 2},        {"CoUninitialize", S_OK, 1},
        {"CoUninitialize", S_OK, 0},        {"CoUninitialize", S_OK, 0},  // past the last: nothing
        {"CoInitializeEx multi", S_OK, 1},  {"CoInitialize", RPC_E_CHANGED_MODE, 1},
        {"CoUninitialize", S_OK, 0},        {"CoInitialize", S_OK, 1},
    };
    for (const Step& step : steps) {
        const std::string call = step.call;
        HRESULT result = S_OK;
        if (call == "CoInitialize") result = CoInitialize(nullptr);
        else if (call == "CoInitializeEx multi") result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        else if (call == "CoInitializeEx single") result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        else CoUninitialize();
        EXPECT_EQ(result, step.result) << call;
        EXPECT_EQ(machine().com_initializations(), step.count) << call;
    }

    // Another thread has its own count.
    unsigned other_count = 99;
    HRESULT other_result = E_FAIL;
    std::thread other([&] {
        other_result = CoInitialize(nullptr);
        other_count = machine().com_initializations();
    });
    other.join();
    EXPECT_EQ(other_result, S_OK);
    EXPECT_EQ(other_count, 1u);
    EXPECT_EQ(machine().com_initializations(), 1u);
    EXPECT_EQ(CoInitialize(reinterpret_cast<void*>(1)), E_INVALIDARG);
    machine().reset();
    EXPECT_EQ(machine().com_initializations(), 0u);
}

TEST_F(Com, AThreadAlreadyInTheMultithreadedApartmentRefusesTheSingleThreadedOne) {
    machine().set_com_apartment(ComApartment::multithreaded);
    EXPECT_EQ(machine().com_initializations(), 1u);
    EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
    EXPECT_EQ(machine().com_initializations(), 1u) << "a refused initialisation is not counted";
    EXPECT_EQ(journal_lines().back(), "CoInitialize(NULL) = 0x80010106, error 2147549446");

    machine().set_com_apartment(ComApartment::single_threaded);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(machine().com_initializations(), 2u);
}

TEST_F(Com, TheFaultPlanFailsCoInitialize) {
    machine().plan_fault({.function = "CoInitialize", .error = static_cast<std::int64_t>(0x80010106)});
    machine().plan_fault({.function = "CoInitialize", .nth = 2});
    EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
    EXPECT_EQ(CoInitialize(nullptr), E_FAIL) << "a rule without an error fails with E_FAIL";
    EXPECT_EQ(machine().com_initializations(), 0u);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
}

TEST_F(Com, CoCreateInstanceMakesTheClassesOfItsTable) {
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound8, &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    struct Case {
        const CLSID* class_id;
        DWORD context;
        const IID* interface_id;
        HRESULT result;
    } cases[] = {
        {&CLSID_DirectSound8, CLSCTX_INPROC_SERVER, &IID_IDirectSound8, S_OK},
        {&CLSID_DirectSound8, CLSCTX_ALL, &IID_IUnknown, S_OK},
        {&CLSID_DirectSound8, CLSCTX_LOCAL_SERVER, &IID_IDirectSound8, REGDB_E_CLASSNOTREG},
        {&CLSID_DirectSound8, CLSCTX_INPROC_SERVER, &IID_IDirectSoundBuffer, E_NOINTERFACE},
        {&CLSID_DirectSound, CLSCTX_INPROC_SERVER, &IID_IDirectSound, REGDB_E_CLASSNOTREG},
        {&CLSID_FilterGraph, CLSCTX_INPROC_SERVER, &IID_IGraphBuilder, S_OK},
        {&CLSID_FilterGraph, CLSCTX_INPROC_SERVER, &IID_IDirectSound8, E_NOINTERFACE},
        {&CLSID_FilterGraph, CLSCTX_LOCAL_SERVER, &IID_IMediaControl, REGDB_E_CLASSNOTREG},
    };
    for (const Case& c : cases) {
        object = reinterpret_cast<void*>(1);
        EXPECT_EQ(CoCreateInstance(*c.class_id, nullptr, c.context, *c.interface_id, &object), c.result);
        EXPECT_EQ(object != nullptr, c.result == S_OK);
        if (object != nullptr) static_cast<IUnknown*>(object)->Release();
    }
    EXPECT_EQ(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound8, nullptr),
              E_POINTER);
    EXPECT_EQ(machine().sound_devices().size(), 2u);
    EXPECT_EQ(machine().sound_devices()[0].references, 0u);
    ASSERT_EQ(machine().media_graphs().size(), 1u) << "a refused interface makes no object";
    EXPECT_EQ(machine().media_graphs()[0].references, 0u);
    CoUninitialize();
}

}  // namespace
}  // namespace winsim::testing

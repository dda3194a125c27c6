// ole32: COM's initialisation count on a thread and CoCreateInstance's
// results for the classes the modules make.
#include "platform/conformance/conformance_fixture.h"

namespace conformance {
namespace {

TEST(Ole32, InitialisationsAreCountedOnTheThread) {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE) << "already initialised";
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE) << "the apartment is single-threaded";
    CoUninitialize();
    CoUninitialize();
    CoUninitialize();  // one for the refused call, which still counts on Windows
    EXPECT_EQ(CoInitialize(nullptr), S_OK) << "every initialisation undone";
    CoUninitialize();
}

TEST(Ole32, CoCreateInstanceNeedsComAndGivesTheClassesItServes) {
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    struct Case {
        const char* what;
        const CLSID* class_id;
        DWORD context;
        const IID* interface_id;
        HRESULT result;
    } cases[] = {
        {"DirectSound 8", &CLSID_DirectSound8, CLSCTX_INPROC_SERVER, &IID_IDirectSound8, S_OK},
        {"DirectSound 8 as IUnknown", &CLSID_DirectSound8, CLSCTX_ALL, &IID_IUnknown, S_OK},
        {"DirectSound 8 as a buffer", &CLSID_DirectSound8, CLSCTX_INPROC_SERVER, &IID_IDirectSoundBuffer,
         E_NOINTERFACE},
        {"the filter graph", &CLSID_FilterGraph, CLSCTX_INPROC_SERVER, &IID_IGraphBuilder, S_OK},
        {"the filter graph's control", &CLSID_FilterGraph, CLSCTX_INPROC_SERVER, &IID_IMediaControl, S_OK},
        {"the filter graph as DirectSound", &CLSID_FilterGraph, CLSCTX_INPROC_SERVER, &IID_IDirectSound8,
         E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        object = reinterpret_cast<void*>(1);
        EXPECT_EQ(CoCreateInstance(*c.class_id, nullptr, c.context, *c.interface_id, &object), c.result) << c.what;
        EXPECT_EQ(object != nullptr, c.result == S_OK) << c.what;
        if (object != nullptr) static_cast<IUnknown*>(object)->Release();
    }
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, nullptr),
              E_POINTER);
    CoUninitialize();
}

// The filter graph is served in process only: asked for out of process, its
// server type is not registered.
TEST(Ole32, AClassAskedForInAServerTypeItLacksIsNotRegistered) {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_LOCAL_SERVER, IID_IMediaControl, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    CoUninitialize();
}

}  // namespace
}  // namespace conformance

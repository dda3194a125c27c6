// The Windows host's locks and thread ids (host_threads.h).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <new>

#include "platform/sim/machine/host_threads.h"

namespace winsim {
namespace {

CRITICAL_SECTION* section(unsigned char* storage) { return std::launder(reinterpret_cast<CRITICAL_SECTION*>(storage)); }

}  // namespace

RecursiveMutex::RecursiveMutex() {
    static_assert(sizeof(CRITICAL_SECTION) <= sizeof section_ && alignof(CRITICAL_SECTION) <= 8,
                  "a critical section fits the lock's storage");
    InitializeCriticalSection(new (section_) CRITICAL_SECTION);
}

RecursiveMutex::~RecursiveMutex() { DeleteCriticalSection(section(section_)); }

void RecursiveMutex::lock() { EnterCriticalSection(section(section_)); }

void RecursiveMutex::unlock() { LeaveCriticalSection(section(section_)); }

bool RecursiveMutex::try_lock() { return TryEnterCriticalSection(section(section_)) != 0; }

ThreadId current_thread_id() { return GetCurrentThreadId(); }

}  // namespace winsim

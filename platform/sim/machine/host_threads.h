// The locks and thread identities the simulated layer uses. The Linux host
// has the standard library's; the Windows host's compiler (mingw-w64 with
// the win32 thread model) has no std::recursive_mutex or std::thread, so
// there they are the system's own: a critical section, which one thread may
// enter again, and the system's thread id.
#pragma once

#if defined(_WIN32)
#include <cstdint>
#else
#include <mutex>
#include <thread>
#endif

namespace winsim {

#if defined(_WIN32)
class RecursiveMutex {
public:
    RecursiveMutex();
    ~RecursiveMutex();
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;
    void lock();
    void unlock();
    bool try_lock();

private:
    // The critical section, whose header this one does not include.
    alignas(8) unsigned char section_[24];
};
using ThreadId = std::uint32_t;
ThreadId current_thread_id();
#else
using RecursiveMutex = std::recursive_mutex;
using ThreadId = std::thread::id;
inline ThreadId current_thread_id() { return std::this_thread::get_id(); }
#endif

}  // namespace winsim

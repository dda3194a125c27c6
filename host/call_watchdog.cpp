#include "host/call_watchdog.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include "host/call_guard.h"
#include "host/number_text.h"
#include "host/processor_fault.h"

#if defined(_WIN32)
#include "platform/windows_api.h"
#else
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <stdio.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <condition_variable>
#include <thread>
#endif

namespace host {
namespace {

thread_local bool watched_call_armed = false;  // the outermost call of this thread is watched
thread_local bool watched_call_paused = false;

// The lock and wake-up of the watcher; the C++ library of the Windows build
// has no std::mutex or std::thread, so there they are the system's own.
#if defined(_WIN32)
class Monitor {
public:
    void lock() { AcquireSRWLockExclusive(&lock_); }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }
    // Waits, the lock held, until notified or `milliseconds` passed
    // (forever when negative).
    void wait(std::int64_t milliseconds) {
        SleepConditionVariableSRW(&condition_, &lock_, milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds),
                                  0);
    }
    void notify() { WakeConditionVariable(&condition_); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE condition_ = CONDITION_VARIABLE_INIT;
};

using ThreadHandle = HANDLE;

// The watcher's clock, in milliseconds.
std::int64_t now_ms() { return static_cast<std::int64_t>(GetTickCount64()); }

ThreadHandle current_thread() {
    // One handle for each thread that calls modules, kept for its life.
    thread_local HANDLE handle = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION,
                                            FALSE, GetCurrentThreadId());
    return handle;
}

// Stops the thread where it runs; where that is, or 0.
std::uintptr_t stop_thread(ThreadHandle thread) {
    if (thread == nullptr || SuspendThread(thread) == static_cast<DWORD>(-1)) return 0;
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL;
    return GetThreadContext(thread, &context) ? context.Eip : 0;
}

DWORD WINAPI run_watcher(LPVOID run) {
    reinterpret_cast<void (*)()>(run)();
    return 0;
}

void start_watcher(void (*run)()) {
    HANDLE thread = CreateThread(nullptr, 64 * 1024, run_watcher, reinterpret_cast<LPVOID>(run),
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread != nullptr) CloseHandle(thread);
}

void flush_standard_output() { std::fflush(stdout); }

void write_to_stderr(const std::string& text) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (error != nullptr && error != INVALID_HANDLE_VALUE)
        WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

[[noreturn]] void end_process() {
    TerminateProcess(GetCurrentProcess(), 2);
    for (;;) Sleep(INFINITE);
}
#else
class Monitor {
public:
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    void wait(std::int64_t milliseconds) {
        std::unique_lock<std::mutex> held(mutex_, std::adopt_lock);
        if (milliseconds >= 0) condition_.wait_for(held, std::chrono::milliseconds(milliseconds));
        else condition_.wait(held);
        held.release();
    }
    void notify() { condition_.notify_one(); }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
};

using ThreadHandle = pthread_t;

// The watcher's clock, in milliseconds.
std::int64_t now_ms() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

ThreadHandle current_thread() { return pthread_self(); }

// The stopped thread's report: where it was, then it waits for the end.
std::atomic<std::uintptr_t> stopped_at{0};
sem_t stopped;

void on_stop_signal(int, siginfo_t*, void* context) {
    stopped_at.store(static_cast<std::uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_EIP]));
    sem_post(&stopped);
    for (;;) pause();
}

std::uintptr_t stop_thread(ThreadHandle thread) {
    static const int signal_number = [] {
        sem_init(&stopped, 0, 0);
        struct sigaction action = {};
        action.sa_sigaction = on_stop_signal;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGRTMIN, &action, nullptr);
        return SIGRTMIN;
    }();
    if (pthread_kill(thread, signal_number) != 0) return 0;
    timespec until = {};
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += 2;
    while (sem_timedwait(&stopped, &until) != 0)
        if (errno != EINTR) return 0;
    return stopped_at.load();
}

void start_watcher(void (*run)()) { std::thread(run).detach(); }

void flush_standard_output() {
    // The stopped thread may hold standard output's lock; then what it
    // buffered cannot be had.
    if (ftrylockfile(stdout) == 0) {
        fflush_unlocked(stdout);
        funlockfile(stdout);
    }
}

void write_to_stderr(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (written <= 0) return;
        done += static_cast<std::size_t>(written);
    }
}

[[noreturn]] void end_process() { _exit(2); }
#endif

}  // namespace

// The panel thread writes the call's words and then `sequence`, the watcher
// reads them after it; `sequence` is odd while an outermost call runs. The
// lock guards the rest and the watcher's sleep.
struct CallWatchdog::State {
    Monitor monitor;
    std::atomic<std::int64_t> limit_ms{static_cast<std::int64_t>(default_limit_seconds * 1000)};
    std::string context;
    std::function<void(const std::string&)> last_words;
    std::atomic<bool> watcher_started{false};
    std::atomic<bool> watcher_idle{false};
    std::atomic<std::uint32_t> sequence{0};
    std::atomic<const CallName*> what{nullptr};
    std::atomic<ThreadHandle> thread{};
    std::atomic<CallGuard* const volatile*> chain{nullptr};

    [[noreturn]] void report_hang();
    void watch();
    // The armed call runs (again) from now: a new sequence number, which
    // the watcher times from when it first sees it; the watcher is woken
    // when it sleeps for want of a call.
    void start_clock();
};

void CallWatchdog::State::watch() {
    std::lock_guard held(monitor);
    // The call the watcher last saw begin (its sequence number) and when it
    // saw it: arming reads no clock, so a call is timed from the first look
    // the watcher takes at it, never from before it began. The watcher looks
    // at least every `tick` while calls run: a hang is reported within a
    // tick after the limit.
    std::uint32_t seen = sequence.load();
    std::int64_t seen_at = now_ms();
    for (;;) {
        const std::int64_t limit = limit_ms.load();
        const std::uint32_t call = sequence.load();
        const std::int64_t now = now_ms();
        if (call != seen) {
            seen = call;
            seen_at = now;
        } else if ((call & 1) == 0 || limit <= 0) {
            // No call began since the last look: idle until one does; a call
            // that began meanwhile is seen.
            watcher_idle.store(true);
            if (sequence.load() == seen || limit_ms.load() <= 0) monitor.wait(-1);
            watcher_idle.store(false);
            continue;
        } else if (now - seen_at >= limit) {
            if (sequence.load() == call) report_hang();
            continue;
        }
        const std::int64_t tick = std::max<std::int64_t>(limit / 16, 1);
        monitor.wait(std::min(tick, seen_at + limit - now));
    }
}

void CallWatchdog::State::report_hang() {
    const double limit_seconds = static_cast<double>(limit_ms.load()) / 1000;
    const std::uintptr_t instruction = stop_thread(thread.load());
    // The thread stands still: its chain of calls cannot change now.
    CallGuard* const volatile* calls_chain = chain.load();
    std::vector<std::string> calls;
    for (const CallGuard* guard = calls_chain != nullptr ? *calls_chain : nullptr; guard != nullptr && calls.size() < 16;
         guard = guard->outer)
        if (guard->what != nullptr) calls.push_back(guard->what->text());
    if (calls.empty()) calls.push_back(what.load() != nullptr ? what.load()->text() : "a module call");
    std::string message = (context.empty() ? std::string("panel-host") : context) + ": module hang: ";
    for (std::size_t n = 0; n < calls.size(); ++n) message += (n == 0 ? "" : ", in ") + calls[n];
    message += " did not return within " + seconds_text(limit_seconds) + " s";
    if (instruction != 0) message += " (running at " + code_location(instruction) + ")";
    message += "; panel-host stops here (--call-limit sets the limit)";
    flush_standard_output();
    write_to_stderr(message + "\n");
    if (last_words) last_words(message);
    end_process();
}

CallWatchdog& CallWatchdog::instance() {
    // Never destroyed: the watcher thread may use it until the process ends.
    static CallWatchdog* const watchdog = new CallWatchdog;
    return *watchdog;
}

CallWatchdog::CallWatchdog() : state_(new State) {}

CallWatchdog::~CallWatchdog() = default;

void CallWatchdog::set_limit(double seconds) {
    std::lock_guard held(state_->monitor);
    state_->limit_ms.store(seconds > 0 ? static_cast<std::int64_t>(seconds * 1000 + 0.5) : 0);
    state_->monitor.notify();
}

double CallWatchdog::limit() const { return static_cast<double>(state_->limit_ms.load()) / 1000; }

void CallWatchdog::set_context(std::string context) {
    std::lock_guard held(state_->monitor);
    state_->context = std::move(context);
}

void CallWatchdog::set_last_words(std::function<void(const std::string& report)> words) {
    std::lock_guard held(state_->monitor);
    state_->last_words = std::move(words);
}

bool CallWatchdog::arm(const CallName& what) {
    State& state = *state_;
    if (state.limit_ms.load(std::memory_order_relaxed) <= 0) return false;
    if (!state.watcher_started.load(std::memory_order_acquire)) {
        std::lock_guard held(state.monitor);
        if (!state.watcher_started.load()) {
            state.watcher_started.store(true);
            start_watcher([] { CallWatchdog::instance().state_->watch(); });
        }
    }
    state.what.store(&what, std::memory_order_relaxed);
    state.thread.store(current_thread(), std::memory_order_relaxed);
    state.chain.store(call_guard_chain(), std::memory_order_relaxed);
    state.start_clock();
    return true;
}

void CallWatchdog::State::start_clock() {
    sequence.store(sequence.load(std::memory_order_relaxed) + 1);  // odd: running
    if (watcher_idle.load()) {
        std::lock_guard held(monitor);
        monitor.notify();
    }
}

void CallWatchdog::disarm() {
    State& state = *state_;
    state.sequence.store(state.sequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

// A paused call looks to the watcher like no call at all (an even sequence);
// the call's words stay as arm() wrote them.
void CallWatchdog::pause() { disarm(); }

void CallWatchdog::resume() { state_->start_clock(); }

namespace {
// The process's watchdog, found once rather than at every outermost call.
CallWatchdog& watchdog() {
    static std::atomic<CallWatchdog*> known{nullptr};
    CallWatchdog* found = known.load(std::memory_order_relaxed);
    if (found == nullptr) known.store(found = &CallWatchdog::instance(), std::memory_order_relaxed);
    return *found;
}
}  // namespace

bool WatchedCall::arm_outermost(const CallName& what) {
    const bool armed = watchdog().arm(what);
    if (armed) watched_call_armed = true;
    return armed;
}

void WatchedCall::disarm_outermost() {
    watched_call_armed = false;
    watchdog().disarm();
}

// Only the outermost pause of a watched call stops and restarts its clock.
WatchdogPause::WatchdogPause() : paused_(watched_call_armed && !watched_call_paused) {
    if (!paused_) return;
    watched_call_paused = true;
    CallWatchdog::instance().pause();
}

WatchdogPause::~WatchdogPause() {
    if (!paused_) return;
    watched_call_paused = false;
    CallWatchdog::instance().resume();
}

}  // namespace host

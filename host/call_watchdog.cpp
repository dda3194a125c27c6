#include "host/call_watchdog.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include "host/call_guard.h"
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

#include <atomic>
#include <condition_variable>
#include <thread>
#endif

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

thread_local unsigned watched_depth = 0;

// The lock and wake-up of the watcher; the C++ library of the Windows build
// has no std::mutex or std::thread, so there they are the system's own.
#if defined(_WIN32)
class Monitor {
public:
    void lock() { AcquireSRWLockExclusive(&lock_); }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }
    // Waits, the lock held, until notified or `until` (forever without one).
    void wait(const Clock::time_point* until) {
        DWORD milliseconds = INFINITE;
        if (until != nullptr) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
            milliseconds = left <= 0 ? 0 : static_cast<DWORD>(left);
        }
        SleepConditionVariableSRW(&condition_, &lock_, milliseconds, 0);
    }
    void notify() { WakeConditionVariable(&condition_); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE condition_ = CONDITION_VARIABLE_INIT;
};

using ThreadHandle = HANDLE;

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
    void wait(const Clock::time_point* until) {
        std::unique_lock<std::mutex> held(mutex_, std::adopt_lock);
        if (until != nullptr) condition_.wait_until(held, *until);
        else condition_.wait(held);
        held.release();
    }
    void notify() { condition_.notify_one(); }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
};

using ThreadHandle = pthread_t;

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

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

}  // namespace

struct CallWatchdog::State {
    Monitor monitor;
    double limit_seconds = default_limit_seconds;
    std::string context;
    bool watcher_started = false;
    bool watcher_idle = false;
    bool armed = false;
    Clock::time_point armed_at;
    const char* what = nullptr;
    ThreadHandle thread{};
    CallGuard* const volatile* chain = nullptr;

    [[noreturn]] void report_hang();
    void watch();
};

void CallWatchdog::State::watch() {
    std::lock_guard held(monitor);
    for (;;) {
        if (!armed || limit_seconds <= 0) {
            watcher_idle = true;
            monitor.wait(nullptr);
            watcher_idle = false;
            continue;
        }
        const auto deadline =
            armed_at + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limit_seconds));
        if (Clock::now() >= deadline) report_hang();
        monitor.wait(&deadline);
    }
}

void CallWatchdog::State::report_hang() {
    // The lock is held: the call cannot end and take its names with it.
    const std::uintptr_t instruction = stop_thread(thread);
    std::vector<const char*> calls;
    for (const CallGuard* guard = chain != nullptr ? *chain : nullptr; guard != nullptr && calls.size() < 16;
         guard = guard->outer)
        if (guard->what != nullptr) calls.push_back(guard->what);
    if (calls.empty() && what != nullptr) calls.push_back(what);
    std::string message = (context.empty() ? std::string("panel-host") : context) + ": module hang: ";
    for (std::size_t n = 0; n < calls.size(); ++n) message += (n == 0 ? "" : ", in ") + std::string(calls[n]);
    message += " did not return within " + seconds_text(limit_seconds) + " s";
    if (instruction != 0) message += " (running at " + code_location(instruction) + ")";
    message += "; panel-host stops here (--call-limit sets the limit)\n";
    flush_standard_output();
    write_to_stderr(message);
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
    state_->limit_seconds = seconds;
    state_->monitor.notify();
}

double CallWatchdog::limit() const {
    std::lock_guard held(state_->monitor);
    return state_->limit_seconds;
}

void CallWatchdog::set_context(std::string context) {
    std::lock_guard held(state_->monitor);
    state_->context = std::move(context);
}

void CallWatchdog::arm(const char* what) {
    State& state = *state_;
    const ThreadHandle thread = current_thread();
    const Clock::time_point now = Clock::now();
    bool wake = false;
    {
        std::lock_guard held(state.monitor);
        if (state.limit_seconds <= 0) return;
        state.armed = true;
        state.armed_at = now;
        state.what = what;
        state.thread = thread;
        state.chain = call_guard_chain();
        wake = state.watcher_idle;
        if (!state.watcher_started) {
            state.watcher_started = true;
            start_watcher([] { CallWatchdog::instance().state_->watch(); });
        }
    }
    // A watcher waiting for an earlier call's deadline sees this call then.
    if (wake) state.monitor.notify();
}

void CallWatchdog::disarm() {
    std::lock_guard held(state_->monitor);
    state_->armed = false;
    state_->what = nullptr;
}

WatchedCall::WatchedCall(const char* what) : outermost_(watched_depth++ == 0) {
    if (outermost_) CallWatchdog::instance().arm(what);
}

WatchedCall::~WatchedCall() {
    --watched_depth;
    if (outermost_) CallWatchdog::instance().disarm();
}

}  // namespace host

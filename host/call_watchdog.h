// The watchdog over module calls: a module call that does not return within
// the time limit is a hang. The watchdog then names the call (and the calls
// it runs inside), where the module was running and the script line that
// made the call, after what standard output holds, gives the program its
// last words (set_last_words: the live bench tells its pages) and ends the
// process with status 2: the panel thread is stuck in the module and cannot
// be taken back.
//
// One watcher thread serves the process, and the calls of one thread at a
// time (the panel thread: modules are called on one thread). An outermost
// module call arms it and disarms it with a few stores and reads no clock,
// waking the watcher only when it is idle; the watcher looks at the calls
// every sixteenth of the limit and times a call from its first look at it,
// so a hang is reported within a sixteenth of the limit after the limit.
// Calls inside that call cost a count. A panel update watches all its calls
// as one (Panel::update_calls): the limit covers them together, and the
// report names the call that hangs from the guards' chain.
#pragma once

#include <functional>
#include <string>

#include "host/call_name.h"

namespace host {

class CallWatchdog {
public:
    static constexpr double default_limit_seconds = 10.0;

    static CallWatchdog& instance();

    // Seconds a module call may take; 0 or less watches nothing.
    void set_limit(double seconds);
    double limit() const;
    // What the calls are made for, the first words of a hang report, such as
    // "gauge.phs:12"; empty names nothing.
    void set_context(std::string context);
    // Called with the hang's report (one line, no newline) on the watcher's
    // thread after it is written and before the process ends; it must
    // return soon, as it holds the end. Empty: nothing is called.
    void set_last_words(std::function<void(const std::string& report)> words);

    // An outermost module call named `what` begins on this thread; false
    // when nothing is watched. disarm() ends the call arm() watched.
    bool arm(const CallName& what);
    void disarm();
    // The call arm() watches waits for a person: its clock stops until
    // resume(), which starts it again from nothing.
    void pause();
    void resume();

    CallWatchdog(const CallWatchdog&) = delete;
    CallWatchdog& operator=(const CallWatchdog&) = delete;

private:
    CallWatchdog();
    ~CallWatchdog();
    struct State;
    State* state_;
};

namespace watchdog_detail {
// How many WatchedCall scopes this thread is inside.
inline thread_local unsigned watched_depth = 0;
}  // namespace watchdog_detail

// Watches the module call in its scope when it is the thread's outermost;
// inside another it costs a count.
class WatchedCall {
public:
    explicit WatchedCall(const CallName& what)
        : armed_(watchdog_detail::watched_depth++ == 0 && arm_outermost(what)) {}
    ~WatchedCall() {
        --watchdog_detail::watched_depth;
        if (armed_) disarm_outermost();
    }
    WatchedCall(const WatchedCall&) = delete;
    WatchedCall& operator=(const WatchedCall&) = delete;

    // Whether this thread runs inside a WatchedCall scope: a call made there
    // is watched through the outermost.
    static bool inside() { return watchdog_detail::watched_depth != 0; }

private:
    static bool arm_outermost(const CallName& what);
    static void disarm_outermost();
    bool armed_;
};

// Holds the watch off the thread's watched module call for its scope, while
// the call waits for a person (a modal window open on the page): however
// long that takes is no hang. When the scope ends the call has the whole
// limit again. Nothing happens when no call of this thread is watched.
class WatchdogPause {
public:
    WatchdogPause();
    ~WatchdogPause();
    WatchdogPause(const WatchdogPause&) = delete;
    WatchdogPause& operator=(const WatchdogPause&) = delete;

private:
    bool paused_;
};

}  // namespace host

// How the host's parts call into the module: a guarded, watched, measured
// stdcall call that reports a module fault instead of crashing or hanging.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "host/call_name.h"
#include "host/stdcall_invoke.h"

namespace host {

class ModuleCaller {
public:
    virtual ~ModuleCaller() = default;
    // Calls `function` with the argument words, guarded (call_guard.h) and
    // watched (call_watchdog.h). Returns nothing when the call was abandoned
    // (the module called a service the host does not serve, a service
    // failed, the module ended the process) or faulted (a processor fault);
    // the fault is recorded either way. `what` names the call in reports; its text is made only for one.
    // After a processor fault the module is called no more: the rest of the
    // operation gets nothing, and a later call throws HostError.
    virtual std::optional<CallOutcome> call(const CallName& what, Address function, std::span<const Word> arguments,
                                            Returns returns) = 0;
    // The same call for a callee that returns a double (an element
    // callback): its value, or nothing as above.
    virtual std::optional<double> call_double(const CallName& what, Address function,
                                              std::span<const Word> arguments) = 0;
    virtual void fault(std::string message) = 0;
    virtual void warn(std::string message) = 0;
    // Something worth telling once, not a fault: the first message for each
    // `key` is kept, later ones are dropped.
    virtual void note(const std::string& key, std::string message) = 0;
};

}  // namespace host

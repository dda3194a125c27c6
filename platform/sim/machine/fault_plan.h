// The machine's fault plan: rules that make chosen calls fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/machine/machine.h"

namespace winsim {

// A glob (* any run of characters, ? one character) matched against the
// whole text without regard to case.
bool glob_matches(std::string_view pattern, std::string_view text);

struct FaultDecision {
    bool inject = false;
    std::int64_t error = 0;
    FaultAction action = FaultAction::fail;
};

class FaultPlan {
public:
    // A rule for the 0th call counts from the first.
    void plan(FaultRule rule);
    void clear() { rules_.clear(); }
    bool empty() const { return rules_.empty(); }
    void reset();
    std::uint64_t injected() const { return injected_; }

    // Counts the call against every rule for its function that one of its
    // arguments matches; the first of those rules whose turn it is decides
    // that the call fails.
    FaultDecision consult(std::string_view function, const std::vector<std::string>& arguments);

private:
    struct Planned {
        FaultRule rule;
        std::uint64_t matching_calls;
    };
    std::vector<Planned> rules_;
    std::uint64_t injected_ = 0;
};

}  // namespace winsim

#include "platform/sim/machine/fault_plan.h"

#include "platform/sim/machine/ansi_text.h"

namespace winsim {

bool glob_matches(std::string_view pattern_text, std::string_view subject_text) {
    const std::u32string pattern = decode_utf8(pattern_text), text = decode_utf8(subject_text);
    std::size_t p = 0, t = 0;
    // Where the last star was and how much of the text it has taken so far:
    // on a mismatch the star takes one more character and matching resumes.
    std::size_t star = std::u32string::npos, star_text = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == U'*') {
            star = p++;
            star_text = t;
        } else if (p < pattern.size() && (pattern[p] == U'?' || fold_case(pattern[p]) == fold_case(text[t]))) {
            ++p;
            ++t;
        } else if (star != std::u32string::npos) {
            p = star + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    return p == pattern.size();
}

void FaultPlan::plan(FaultRule rule) {
    if (rule.nth == 0) rule.nth = 1;
    rules_.push_back({std::move(rule), 0});
}

void FaultPlan::reset() {
    rules_.clear();
    injected_ = 0;
}

FaultDecision FaultPlan::consult(std::string_view function, const std::vector<std::string>& arguments) {
    FaultDecision decision;
    for (Planned& planned : rules_) {
        const FaultRule& rule = planned.rule;
        if (rule.function != function) continue;
        bool matches = rule.argument_pattern.empty();
        for (std::size_t i = 0; !matches && i < arguments.size(); ++i)
            matches = glob_matches(rule.argument_pattern, arguments[i]);
        if (!matches) continue;
        const std::uint64_t count = ++planned.matching_calls;
        const bool due = count == rule.nth || (rule.from_then_on && count > rule.nth);
        if (due && !decision.inject) {
            decision.inject = true;
            decision.error = rule.error;
            decision.action = rule.action;
        }
    }
    if (decision.inject) ++injected_;
    return decision;
}

}  // namespace winsim

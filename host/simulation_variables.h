// The host's simulation variables by token, and how module variables are made
// current from them.
#pragma once

#include <cstdint>
#include <map>

#include "host/abi.h"

namespace host {

class SimulationVariables {
public:
    void set(std::int32_t token, double value) { values_[token] = value; }
    // Unknown tokens read as 0.
    double get(std::int32_t token) const {
        auto found = values_.find(token);
        return found == values_.end() ? 0.0 : found->second;
    }
    const std::map<std::int32_t, double>& all() const { return values_; }

    // Makes the ModuleVariable at `variable` current: its value word takes the
    // token's value and the old value moves to the previous-value words.
    // A variable with token 0 is left alone.
    void refresh(Address variable) const;

private:
    std::map<std::int32_t, double> values_;
};

}  // namespace host

#include "host/simulation_variables.h"

#include "host/layout.h"
#include "host/words.h"

namespace host {
namespace {

void take_value(const Words& words, double value) {
    words.set_double(layout::variable::previous_value, words.double_at(layout::variable::value));
    words.set_double(layout::variable::value, value);
}

}  // namespace

unsigned SimulationVariables::slot_of(std::int32_t token) const {
    auto [found, made] = slots_.try_emplace(token, static_cast<unsigned>(values_.size()));
    if (made) {
        values_.push_back(0.0);
        set_.push_back(false);
    }
    return found->second;
}

std::map<std::int32_t, double> SimulationVariables::all() const {
    std::map<std::int32_t, double> values;
    for (const auto& [token, slot] : slots_)
        if (set_[slot]) values.emplace(token, values_[slot]);
    return values;
}

bool SimulationVariables::refresh(Address variable) const {
    Words words(variable);
    const auto token = words.signed_word(layout::variable::token);
    if (token == 0) return false;
    take_value(words, get(token));
    return true;
}

}  // namespace host

#include "host/simulation_variables.h"

#include "host/layout.h"
#include "host/words.h"

namespace host {

void SimulationVariables::refresh(Address variable) const {
    Words words(variable);
    const auto token = words.signed_word(layout::variable::token);
    if (token == 0) return;
    words.set_double(layout::variable::previous_value, words.double_at(layout::variable::value));
    words.set_double(layout::variable::value, get(token));
}

}  // namespace host

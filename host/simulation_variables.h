// The host's simulation variables by token, and how module variables are made
// current from them.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "host/abi.h"
#include "host/layout.h"
#include "host/words.h"

namespace host {

class SimulationVariables {
public:
    // Where a module variable's value was last found: the token it had and
    // the slot that token has. A source that keeps its token is refreshed
    // without looking the token up again.
    struct Source {
        std::int32_t token = 0;
        unsigned slot = 0;
    };

    void set(std::int32_t token, double value) {
        const unsigned slot = slot_of(token);
        values_[slot] = value;
        set_[slot] = true;
    }
    // Unknown tokens read as 0.
    double get(std::int32_t token) const {
        auto found = slots_.find(token);
        return found == slots_.end() ? 0.0 : values_[found->second];
    }
    // The tokens set so far, with their values.
    std::map<std::int32_t, double> all() const;

    // Makes the ModuleVariable at `variable` current: its value word takes the
    // token's value and the old value moves to the previous-value words.
    // A variable with token 0 is left alone. True when the value words were
    // read and written (the token was not 0).
    bool refresh(Address variable) const;
    // The same for a variable inside a record the host checked at load
    // (readable and writable for its whole length), read and written
    // directly, remembering the token's slot in `source` for the next time.
    void refresh_checked(Address variable, Source& source) const {
        std::int32_t token;
        std::memcpy(&token, pointer_to<const void>(variable + 4 * layout::variable::token), sizeof token);
        if (token == 0) return;
        if (token != source.token) {
            source.slot = slot_of(token);
            source.token = token;
        }
        // The old value moves to the previous value's words.
        const double now = values_[source.slot];
        double old;
        std::memcpy(&old, pointer_to<const void>(variable + 4 * layout::variable::value), sizeof old);
        std::memcpy(pointer_to<void>(variable + 4 * layout::variable::value), &now, sizeof now);
        std::memcpy(pointer_to<void>(variable + 4 * layout::variable::previous_value), &old, sizeof old);
    }

private:
    // A token's slot, made for it (reading 0) when it has none: a source may
    // name a token before the token is set.
    unsigned slot_of(std::int32_t token) const;

    mutable std::map<std::int32_t, unsigned> slots_;
    mutable std::vector<double> values_;
    mutable std::vector<bool> set_;
};

}  // namespace host

// The bare cost of a gauge update: the module code one host update runs,
// called straight through the stdcall thunk with none of the host's work
// around it.
//
// What one host update does (host/panel.cpp, host/elements.cpp): a version
// 700 gauge's callback takes message 6; the update routine calls
// element_list_update, for which the host refreshes every element's source
// variables and calls its callbacks in depth-first order (a needle's, a
// string's, an icon's, a sprite's x, y and rotation callbacks), then the
// routine may make a module variable current with lookup_var; the draw
// routine calls element_list_plot, which calls no module code.
//
// DirectUpdate replays that: message 6, then for each element its source
// variables written (value, and the old value to the previous-value words,
// as the host does) and its callbacks called with the arguments the host
// gives, then the variables the update routine looks up written the same
// way. The values are the ones the host would give: the moving value for
// the tokens that move, the host's own value for the others; the tokens
// the callbacks look up through the host take the moving value in the
// panel too.
//
// Not included: the gauge routines themselves (each is a forward into the
// host), the host's element walk, its records of what each element shows,
// its call guard, watchdog and stack measurement, the simulated clock's
// tick and the message loop between updates.
// Included because the gauge asks for it: host services a callback calls
// itself (wayfix's bearing callback looks up two variables), served by the
// panel as in a host update.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "host/abi.h"
#include "host/panel.h"
#include "host/service_table.h"

namespace host::bench {

class DirectUpdate {
public:
    // The host services one update of a gauge uses beyond the element
    // walk, found by service_use().
    struct ServiceUse {
        // The module variables the update routine passes to lookup_var, as
        // offsets from the module's load address (the same in every load).
        std::vector<Address> routine_variables;
        // The tokens of the variables the gauge's callbacks look up
        // themselves: the host must hold their values when it serves them.
        std::set<std::int32_t> callback_tokens;
    };

    // `panel` is started; `moving` are the tokens whose value run() gives.
    DirectUpdate(Panel& panel, const std::set<std::int32_t>& moving, const ServiceUse& services);

    // One update's module calls, the moving tokens at `value`. The caller
    // sets the moving tokens to `value` in the panel first, as before a host
    // update: the services the callbacks call read them there.
    void run(double value);

    // What the last run's callbacks returned, by element index: the value
    // the host keeps as the element's result (nothing for elements whose
    // result comes from no call).
    const std::vector<std::optional<double>>& results() const { return results_; }

    // What one update of a panel of its own, with the service log on, asks
    // of the host: a service a callback calls is logged before the service
    // that called the callback, so the lookup_var calls logged after
    // element_list_update and before element_list_plot are the update
    // routine's, those before it the callbacks'.
    static ServiceUse service_use(const std::string& module_path);
    // The module's load address, for those offsets.
    static Address load_address(Address inside_module);

private:
    struct Write {
        Address variable = 0;  // a ModuleVariable
        bool moves = false;
        double value = 0.0;  // when it does not move
    };
    struct Step {
        std::vector<Write> writes;  // before the call
        Address function = 0;       // 0: no call
        Word arguments[3] = {0, 0, 0};
        unsigned argument_count = 0;
        // A version 610 string callback takes its first source's value by
        // value, read when it is called.
        Address value_argument = 0;
        int result_of = -1;  // element index whose result the call gives
        bool returns_double = true;
    };

    void add_write(std::vector<Write>& writes, Address variable, const std::set<std::int32_t>& moving);
    static void write(const Write& write, double value);

    Panel& panel_;
    std::vector<Step> steps_;
    std::vector<std::optional<double>> results_;
    ActiveHandler active_;  // services the gauge calls reach the panel
};

}  // namespace host::bench

// What the update path keeps from one update to the next instead of making it
// anew: call names put together only for a report, and the slot each source
// variable's token was found in.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/call_name.h"
#include "host/layout.h"
#include "host/simulation_variables.h"
#include "host/words.h"

namespace host {
namespace {

TEST(CallName, PutsItsPiecesTogetherAsTheReportNamesTheCall) {
    struct Case {
        CallName name;
        const char* text;
    };
    const Case cases[] = {
        {CallName("gauge update routine"), "gauge update routine"},
        {CallName("element ").add(3).add(" (").add("string").add(") ").add("string callback"),
         "element 3 (string) string callback"},
        {CallName("gauge callback, message ").add(-1), "gauge callback, message -1"},
        {CallName("tooltip argument ").add(2).add(" of rectangle ").add(14), "tooltip argument 2 of rectangle 14"},
        {CallName(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.name.text(), c.text);
}

// A ModuleVariable record the host refreshes.
struct Variable {
    Word words[layout::variable::words] = {};
    Address address() { return address_of(words); }
    void set_token(std::int32_t token) { Words(address()).set_word(layout::variable::token, static_cast<Word>(token)); }
    double value() { return Words(address()).double_at(layout::variable::value); }
    double previous() { return Words(address()).double_at(layout::variable::previous_value); }
};

TEST(SimulationVariables, ASourceFollowsItsTokenAndValuesSetAfterItWasResolved) {
    SimulationVariables variables;
    Variable variable;
    SimulationVariables::Source source;
    variable.set_token(7);
    variables.refresh_checked(variable.address(), source);  // 7 is not set yet: reads 0
    EXPECT_EQ(variable.value(), 0.0);
    variables.set(7, 2.5);
    variables.refresh_checked(variable.address(), source);
    EXPECT_EQ(variable.value(), 2.5);
    EXPECT_EQ(variable.previous(), 0.0);
    variables.set(9, -4.0);
    variable.set_token(9);  // the module names another token: found anew
    variables.refresh_checked(variable.address(), source);
    EXPECT_EQ(variable.value(), -4.0);
    EXPECT_EQ(variable.previous(), 2.5);
    variable.set_token(0);  // token 0 is left alone
    variables.refresh_checked(variable.address(), source);
    EXPECT_EQ(variable.value(), -4.0);
    // A token only looked up is not set.
    EXPECT_EQ(variables.all().size(), 2u);
    EXPECT_EQ(variables.all().at(7), 2.5);
    EXPECT_EQ(variables.get(8), 0.0);
}

}  // namespace
}  // namespace host

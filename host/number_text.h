// Numbers as the host writes them into its reports, its messages and its
// JSON: one rule each, for every caller.
#pragma once

#include <string>

namespace host {

// The shortest text that reads back as the same double, in fixed or exponent
// form, whichever is shorter (600, 12.5, 1e-07); "nan", "inf" and "-inf"
// for the values no digits hold; never "-0".
std::string format_number(double value);

// A number as a person writes it in a sentence: the fewest digits that read
// back the same, never in exponent form (600, 12.5, 0.001); "not a number",
// "infinity" or "-infinity" otherwise.
std::string number_text(double value);

// Seconds rounded to `decimals` decimals, trailing zeros left out: "2.5",
// "10", "0.25".
std::string seconds_text(double seconds, int decimals = 3);

}  // namespace host

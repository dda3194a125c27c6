// Numbers as the host writes them into reports, messages and sentences.
#include <gtest/gtest.h>

#include <limits>

#include "host/number_text.h"

namespace host {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(FormatNumber, ShortestTextThatReadsBack) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.0, "0"},      {-0.0, "0"},     {12.5, "12.5"},  {-600.0, "-600"}, {0.1 + 0.2, "0.30000000000000004"},
                 {1e21, "1e+21"}, {1e-7, "1e-07"}, {nan, "nan"},    {inf, "inf"},     {-inf, "-inf"}};
    for (const auto& c : cases) EXPECT_EQ(format_number(c.value), c.text) << c.value;
}

TEST(NumberText, FewestDigitsNeverInExponentForm) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.0, "0"},
                 {600.0, "600"},
                 {12.5, "12.5"},
                 {0.001, "0.001"},
                 {-3.25, "-3.25"},
                 {1e21, "1000000000000000000000"},
                 {1.5e-7, "0.00000015"},
                 {123456.789, "123456.789"},
                 {0.1 + 0.2, "0.30000000000000004"},
                 {nan, "not a number"},
                 {inf, "infinity"},
                 {-inf, "-infinity"}};
    for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

TEST(SecondsText, RoundedWithoutTrailingZeros) {
    const struct {
        double seconds;
        int decimals;
        const char* text;
    } cases[] = {{2.5, 3, "2.5"},       {10.0, 3, "10"},        {0.25, 3, "0.25"},     {0.0, 3, "0"},
                 {-0.0001, 3, "0"},     {1.23456, 4, "1.2346"}, {0.0002, 3, "0"},      {600.0, 0, "600"},
                 {1234.5678, 3, "1234.568"}, {1e20, 3, "100000000000000000000"}};
    for (const auto& c : cases) EXPECT_EQ(seconds_text(c.seconds, c.decimals), c.text) << c.seconds;
    EXPECT_EQ(seconds_text(0.2), "0.2");  // milliseconds by default
}

}  // namespace
}  // namespace host

// wsprintfA: one conversion per case, then the limits of the whole call.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <variant>

#include "platform/sim/include/user32.h"

namespace {

using Argument = std::variant<std::monostate, int, unsigned, const char*, const std::uint16_t*>;

struct FormatCase {
    const char* format;
    Argument argument;
    const char* expected;
};

const std::uint16_t wide_text[] = {'W', 'i', 0xE9, 0x263A, 0};  // "Wie" with an acute e, then a smiley

const FormatCase format_cases[] = {
    {"%d", 42, "42"},
    {"%i", -42, "-42"},
    {"%d", static_cast<int>(0x80000000u), "-2147483648"},
    {"%1d", 7, "7"},
    {"%1d", 12345, "12345"},
    {"%5d", 60, "   60"},
    {"%5d", 15273, "15273"},
    {"%5d", 0, "    0"},
    {"%5d", -7, "   -7"},
    {"%-5d|", 60, "60   |"},
    {"%05d", 60, "00060"},
    {"%05d", -7, "-0007"},
    {"%-05d|", 7, "7    |"},
    {"%.3d", 7, "007"},
    {"%.0d", 0, "0"},
    {"%ld", -1, "-1"},
    {"%hd", 70000, "70000"},  // the size prefixes leave numbers at 32 bits
    {"%u", -1, "4294967295"},
    {"%hu", -1, "4294967295"},
    {"%x", 0xBEEFu, "beef"},
    {"%X", 0xBEEFu, "BEEF"},
    {"%08X", 0xBEEFu, "0000BEEF"},
    {"%#x", 255u, "0xff"},
    {"%#X", 255u, "0XFF"},
    {"%#x", 0u, "0x0"},
    {"%lx", 0xFFFFFFFFu, "ffffffff"},
    {"%c", 'N', "N"},
    {"%3c", 'N', "  N"},
    {"%-3c|", 'N', "N  |"},
    {"%lc", 0x263A, "?"},
    {"%s", "wayfix", "wayfix"},
    {"%8s", "wayfix", "  wayfix"},
    {"%-8s|", "wayfix", "wayfix  |"},
    {"%.3s", "wayfix", "way"},
    {"%5.2s", "wayfix", "   wa"},
    {"%hs", "wayfix", "wayfix"},
    {"%s", static_cast<const char*>(nullptr), "(null)"},
    {"%ls", wide_text, "Wi\xE9?"},
    {"%S", wide_text, "Wi\xE9?"},
    {"%.2S", wide_text, "Wi"},
    {"%hS", "wayfix", "wayfix"},
    {"100%%", {}, "100%"},
    {"%y", {}, "y"},  // no such conversion: the character stands for itself
    {"%", {}, ""},
    {"N 47%c27.0", 'd', "N 47d27.0"},
};

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, WritesTheTextAndReturnsItsLength) {
    const FormatCase& c = GetParam();
    char buffer[1024];
    const int length = std::visit(
        [&](auto argument) {
            if constexpr (std::is_same_v<decltype(argument), std::monostate>) return wsprintfA(buffer, c.format);
            else return wsprintfA(buffer, c.format, argument);
        },
        c.argument);
    EXPECT_EQ(std::string(buffer), c.expected) << "format \"" << c.format << "\"";
    EXPECT_EQ(length, static_cast<int>(std::string(c.expected).size())) << "format \"" << c.format << "\"";
}

INSTANTIATE_TEST_SUITE_P(Conversions, FormatTest, testing::ValuesIn(format_cases));

TEST(Format, TakesTheArgumentsInTurn) {
    char buffer[64];
    EXPECT_EQ(wsprintfA(buffer, "%c %02d%c%04u %s", 'E', 8, 'd', 330u, "east"), 14);
    EXPECT_EQ(std::string(buffer), "E 08d0330 east");
}

// The output, terminator included, never takes more than 1024 bytes.
TEST(Format, StopsAt1023Characters) {
    char buffer[1100];
    std::memset(buffer, 'x', sizeof buffer);
    const std::string long_text(2000, 'a');
    EXPECT_EQ(wsprintfA(buffer, "%s", long_text.c_str()), 1023);
    EXPECT_EQ(buffer[1023], '\0');
    EXPECT_EQ(buffer[1024], 'x');
    EXPECT_EQ(std::string(buffer), long_text.substr(0, 1023));

    EXPECT_EQ(wsprintfA(buffer, "%5000d", 1), 1023);
    EXPECT_EQ(buffer[1024], 'x');
}

}  // namespace

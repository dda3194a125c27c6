// Names compared without regard to case as Windows compares them: ASCII a
// byte at a time, the rest decoded from UTF-8 and folded.
#include <gtest/gtest.h>

#include "platform/sim/machine/ansi_text.h"

namespace winsim {
namespace {

TEST(SameWithoutCase, FoldsAsciiLatin1And1252LettersAlike) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"radio.dat", "RADIO.DAT", true},
        {"radio.dat", "radio.dat", true},
        {"radio.dat", "radio.dal", false},
        {"entry-1.txt", "No file assigned.", false},
        {"", "", true},
        {"a", "", false},
        {"abc", "abc\xC3\xA9", false},                // one has a character more past the ASCII
        {"caf\xC3\xA9", "CAF\xC3\x89", true},         // é and É after an ASCII start
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", true},  // not ASCII from the first character
        {"caf\xC3\xA9", "CAFE", false},
        {"\xC3\xBF", "\xC5\xB8", true},               // ÿ and Ÿ, which Windows-1252 adds
        {"\xC3\xB7", "\xC3\x97", false},              // ÷ and × are no pair
        {"x\xC5\xA1", "X\xC5\xA0", true},             // š and Š of Windows-1252
        {"[", "{", false},                            // 0x5B and 0x7B differ by 0x20 but are no letters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(same_without_case(c.a, c.b), c.same) << '"' << c.a << "\" and \"" << c.b << '"';
        EXPECT_EQ(same_without_case(c.b, c.a), c.same) << '"' << c.b << "\" and \"" << c.a << '"';
    }
}

}  // namespace
}  // namespace winsim

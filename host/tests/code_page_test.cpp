// Windows-1252 and UTF-8 (platform/code_page.h), shared by the simulated
// layer and the host of both builds.
#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"

namespace {

TEST(CodePage, EveryByteGoesToUtf8AndBack) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string ansi(1, static_cast<char>(byte));
        bool valid = false;
        const std::u32string decoded = code_page::decode_utf8(code_page::ansi_to_utf8(ansi), &valid);
        EXPECT_TRUE(valid) << byte;
        ASSERT_EQ(decoded.size(), 1u) << byte;
        EXPECT_EQ(decoded[0], code_page::ansi_to_unit(static_cast<unsigned char>(byte))) << byte;
        EXPECT_EQ(code_page::utf8_to_ansi(code_page::ansi_to_utf8(ansi)), ansi) << byte;
    }
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeAQuestionMark) {
    EXPECT_EQ(code_page::utf8_to_ansi("\xE2\x82\xAC \xC3\xA9 \xE2\x98\x83 \xF0\x9F\x98\x80"), "\x80 \xE9 ? ?");
}

TEST(CodePage, DecodingMarksEveryByteThatStartsNoCharacter) {
    const struct {
        const char* name;
        std::string utf8;
        std::u32string code_points;
        bool valid;
    } cases[] = {
        {"ASCII", "ok", U"ok", true},
        {"every length", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600", true},
        {"stray continuation byte", "\x80z", U"\uFFFDz", false},
        {"cut short", "\xE2\x82", U"\uFFFD\uFFFD", false},
        {"overlong", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD", false},
        {"surrogate", "\xED\xB0\x80", U"\uFFFD\uFFFD\uFFFD", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},
        {"lead byte no sequence has", "\xF8", U"\uFFFD", false},
    };
    for (const auto& c : cases) {
        bool valid = !c.valid;
        EXPECT_EQ(code_page::decode_utf8(c.utf8, &valid), c.code_points) << c.name;
        EXPECT_EQ(valid, c.valid) << c.name;
    }
}

TEST(CodePage, AppendsNonCharactersAsTheReplacementCharacter) {
    const struct {
        char32_t code_point;
        std::string utf8;
    } cases[] = {{U'A', "A"},
                 {0xE9, "\xC3\xA9"},
                 {0x20AC, "\xE2\x82\xAC"},
                 {0x1F600, "\xF0\x9F\x98\x80"},
                 {0xD800, "\xEF\xBF\xBD"},
                 {0x110000, "\xEF\xBF\xBD"}};
    for (const auto& c : cases) {
        std::string out;
        code_page::append_utf8(out, c.code_point);
        EXPECT_EQ(out, c.utf8) << static_cast<unsigned long>(c.code_point);
    }
}

}  // namespace

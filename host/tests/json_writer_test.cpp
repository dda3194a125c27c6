// The one JSON writer: texts, the module's texts in the ANSI code page, and
// numbers, as `show json` and the bench's replies write them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "host/gauge_state.h"
#include "host/json_writer.h"
#include "host/layout.h"

namespace host {
namespace {

TEST(JsonText, EscapesWhatJsonMustAndKeepsValidUtf8) {
    const struct {
        const char* name;
        std::string text;
        std::string json;
    } cases[] = {
        {"plain", "12Kt", "\"12Kt\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line ends and tab", "a\nb\rc\td", "\"a\\nb\\rc\\td\""},
        {"other controls", std::string("\x01\x1f\x7f", 3) + std::string(1, '\0'), "\"\\u0001\\u001f\\u007f\\u0000\""},
        {"two-byte", "caf\xC3\xA9", "\"caf\xC3\xA9\""},
        {"three-byte", "\xE2\x82\xAC", "\"\xE2\x82\xAC\""},
        {"four-byte", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        {"stray continuation byte", "a\x80z", "\"a\\ufffdz\""},
        {"sequence cut short", "a\xC3", "\"a\\ufffd\""},
        {"overlong slash", "\xC0\xAF", "\"\\ufffd\\ufffd\""},
        {"surrogate", "\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
        {"Windows-1252 byte is no UTF-8", "\xE9t\xE9", "\"\\ufffdt\\ufffd\""},
    };
    for (const auto& c : cases) EXPECT_EQ(json_text(c.text), c.json) << c.name;
}

TEST(JsonNumber, ShortestFormAndNamedNonFiniteValues) {
    const struct {
        double value;
        const char* json;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {360.0, "360"},
        {1000.0, "1000"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e21, "1e+21"},
        {1.5e-7, "1.5e-07"},
        {std::numeric_limits<double>::quiet_NaN(), "\"nan\""},
        {std::numeric_limits<double>::infinity(), "\"inf\""},
        {-std::numeric_limits<double>::infinity(), "\"-inf\""},
    };
    for (const auto& c : cases) EXPECT_EQ(json_number(c.value), c.json) << c.value;
}

// A string element and a tooltip holding one Windows-1252 byte, as `show
// json` writes them: the character the byte stands for, in UTF-8.
TEST(ShowJson, WritesTheModulesTextsFromWindows1252AsUtf8) {
    const struct {
        unsigned char byte;
        const char* utf8;
    } cases[] = {
        {0x80, "\xE2\x82\xAC"},  // U+20AC euro sign
        {0x81, "\xC2\x81"},      // undefined: U+0081, as Windows maps it
        {0x8D, "\xC2\x8D"},      // undefined: U+008D
        {0x93, "\xE2\x80\x9C"},  // U+201C left double quotation mark
        {0x9F, "\xC5\xB8"},      // U+0178 Y with diaeresis
        {0xA0, "\xC2\xA0"},      // U+00A0 no-break space
        {0xE9, "\xC3\xA9"},      // U+00E9 e with acute
        {0xFF, "\xC3\xBF"},      // U+00FF y with diaeresis
    };
    for (const auto& c : cases) {
        const std::string ansi = "1" + std::string(1, static_cast<char>(c.byte)) + "2";
        const std::string utf8 = std::string("1") + c.utf8 + "2";
        GaugeState state;
        state.name = ansi;
        ElementState element;
        element.number = 1;
        element.kind = layout::element::string;
        element.text = ansi;
        element.font = ansi;
        state.elements.push_back(element);
        RectangleState rectangle;
        rectangle.number = 1;
        rectangle.type = layout::mouse::tooltip;
        rectangle.tooltip = ansi;
        state.rectangles.push_back(rectangle);

        const std::string json = to_json(state);
        const std::string byte = "byte 0x" + std::to_string(c.byte);
        EXPECT_NE(json.find("{\"gauge\":\"" + utf8 + "\","), std::string::npos) << byte << ": " << json;
        EXPECT_NE(json.find(",\"text\":\"" + utf8 + "\","), std::string::npos) << byte << ": " << json;
        EXPECT_NE(json.find(",\"font\":\"" + utf8 + "\","), std::string::npos) << byte << ": " << json;
        EXPECT_NE(json.find(",\"tooltip\":\"" + utf8 + "\"}"), std::string::npos) << byte << ": " << json;
        EXPECT_EQ(json.find(ansi), std::string::npos) << byte << ": the byte itself is left in " << json;
    }
}

TEST(ShowJson, WritesNonFiniteNumbersAsTheirNames) {
    GaugeState state;
    state.seconds = 1.5;
    ElementState element;
    element.number = 1;
    element.kind = layout::element::needle;
    element.sources.push_back({0x157, std::numeric_limits<double>::quiet_NaN()});
    element.result = std::numeric_limits<double>::infinity();
    element.needle_angle = -std::numeric_limits<double>::infinity();
    state.elements.push_back(element);

    const std::string json = to_json(state);
    EXPECT_NE(json.find("\"seconds\":1.5,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"value\":\"nan\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"result\":\"inf\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"angle\":\"-inf\""), std::string::npos) << json;
}

}  // namespace
}  // namespace host

// The display in process: the chain walk of hide_element and show_element,
// the visibility rule for every power, mode and CD play combination, and the
// element callbacks' values.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "radio/cd_player.h"
#include "radio/radio_display.h"
#include "radio/radio_state.h"

// The header every element names; the gauge routines are not needed here.
constinit GaugeHeader700 radio_gauge = {
    .header = {.version = 700, .name = "tunebox", .element_list = radio_elements, .size_x_mm = 98}};

namespace {

constexpr int chain_length = 11;

std::array<ElementHeader*, chain_length> chain() {
    return {&face_plate.header,         &pause_light.header,   &volume_buttons_lit.header, &power_light.header,
            &station_caption.header,    &preset_numbers.header, &mode_buttons.header,       &volume_pointer_off.header,
            &track_display.header,      &volume_pointer_on.header, &power_button_symbol.header};
}

std::array<std::uint32_t, chain_length> flags_now() {
    std::array<std::uint32_t, chain_length> flags{};
    for (int i = 0; i < chain_length; ++i) flags[i] = chain()[i]->image_flags;
    return flags;
}

// The radio state and every element's flags as declared, put back after
// each test.
class RadioDisplay : public ::testing::Test {
protected:
    void SetUp() override { declared_ = flags_now(); }
    void TearDown() override {
        for (int i = 0; i < chain_length; ++i) chain()[i]->image_flags = declared_[i];
        power_on = 0;
        radio_mode = radio_mode_cd;
        current_preset = 0;
        display_index = 0;
        paused = 0;
        cd_playing = 0;
        cd_volume = -8000;
        file_volume = -2000;
    }
    std::array<std::uint32_t, chain_length> declared_{};
};

TEST_F(RadioDisplay, TheElevenElementsFormOneChain) {
    const auto elements = chain();
    EXPECT_EQ(radio_elements[0], elements[0]);
    EXPECT_EQ(radio_elements[1], nullptr);
    for (int i = 0; i + 1 < chain_length; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(elements[i]->next_elements, nullptr);
        EXPECT_EQ(elements[i]->next_elements[0], elements[i + 1]);
        EXPECT_EQ(elements[i]->next_elements[1], nullptr);
    }
    EXPECT_EQ(elements[10]->next_elements, nullptr);
    for (ElementHeader* element : elements) EXPECT_EQ(element->gauge, &radio_gauge.header);
}

// Each index reaches its own element and no other; an index past the end
// of the chain, however large, changes nothing.
TEST_F(RadioDisplay, HideAndShowWalkTheChain) {
    const auto declared = flags_now();
    for (std::uint32_t index = 0; index < chain_length; ++index) {
        SCOPED_TRACE(index);
        hide_element(&face_plate.header, index, 0x00100000);
        auto expected = declared;
        expected[index] |= 0x00100000;
        EXPECT_EQ(flags_now(), expected);
        show_element(&face_plate.header, index, 0x00100000 | image_hidden);
        expected[index] &= ~(0x00100000u | image_hidden);
        EXPECT_EQ(flags_now(), expected);
        chain()[index]->image_flags = declared[index];
    }
    for (std::uint32_t index : {11u, 12u, 1000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(index);
        hide_element(&face_plate.header, index, 0xFFFFFFFF);
        show_element(&face_plate.header, index, 0xFFFFFFFF);
        EXPECT_EQ(flags_now(), declared);
    }
    // Counted from the element given.
    show_element(&mode_buttons.header, 2, image_hidden);
    EXPECT_EQ(track_display.header.image_flags, declared[8] & ~image_hidden);
    hide_element(&power_button_symbol.header, 1, image_hidden);
    EXPECT_EQ(flags_now()[10], declared[10]);
}

TEST_F(RadioDisplay, DeclaredHiddenButTheFaceAndThePowerSymbol) {
    const auto flags = flags_now();
    const std::array<std::uint32_t, chain_length> declared = {0x4001,     0x40000007, 0x40000007, 0x40000007,
                                                              0x40000007, 0x40000007, 0x40000007, 0x40004003,
                                                              0x40000007, 0x40000007, 0x7};
    EXPECT_EQ(flags, declared);
}

// Which of elements 0 to 10 are shown, for every combination.
TEST_F(RadioDisplay, VisibilityForEveryPowerModeAndPlayCombination) {
    struct Case {
        std::int32_t power, mode, playing;
        const char* shown;  // one character per element: 1 shown, 0 hidden
    };
    const Case cases[] = {
        {0, radio_mode_cd, 0, "10000001001"}, {0, radio_mode_cd, 1, "10000001001"},
        {0, radio_mode_fm, 0, "10000001001"}, {0, radio_mode_fm, 1, "10000001001"},
        {0, radio_mode_am, 0, "10000001001"}, {0, radio_mode_am, 1, "10000001001"},
        {1, radio_mode_cd, 0, "11111110011"}, {1, radio_mode_cd, 1, "11111110111"},
        {1, radio_mode_fm, 0, "11111110011"}, {1, radio_mode_fm, 1, "11111110011"},
        {1, radio_mode_am, 0, "11111110011"}, {1, radio_mode_am, 1, "11111110011"},
    };
    for (const Case& c : cases) {
        for (bool from_all_shown : {false, true}) {
            SCOPED_TRACE("power " + std::to_string(c.power) + " mode " + std::to_string(c.mode) + " playing " +
                         std::to_string(c.playing) + (from_all_shown ? " from all shown" : " from all hidden"));
            for (ElementHeader* element : chain()) {
                if (from_all_shown)
                    element->image_flags &= ~image_hidden;
                else
                    element->image_flags |= image_hidden;
            }
            power_on = c.power;
            radio_mode = c.mode;
            cd_playing = c.playing;
            apply_visibility(&face_plate.header);
            std::string shown;
            for (ElementHeader* element : chain()) shown += (element->image_flags & image_hidden) ? '0' : '1';
            // Elements 0 and 10 are never touched.
            shown[0] = shown[10] = '1';
            EXPECT_EQ(shown.substr(1, 9), std::string(c.shown).substr(1, 9));
            // Only the hidden bit changes.
            for (int i = 0; i < chain_length; ++i)
                EXPECT_EQ(chain()[i]->image_flags & ~image_hidden, declared_[i] & ~image_hidden) << i;
        }
    }
}

TEST_F(RadioDisplay, ApplyingVisibilityLeavesTheFaceAndThePowerSymbolAlone) {
    face_plate.header.image_flags |= image_hidden;
    power_button_symbol.header.image_flags |= image_hidden;
    power_on = 1;
    apply_visibility(&face_plate.header);
    EXPECT_TRUE(face_plate.header.image_flags & image_hidden);
    EXPECT_TRUE(power_button_symbol.header.image_flags & image_hidden);
}

TEST_F(RadioDisplay, CallbackValuesOffAndOn) {
    struct Case {
        std::int32_t power, mode, preset, paused;
        double pause, power_light, caption, digits, modes, pointer;
    };
    // The caption follows display_index whatever the power; the digit and
    // mode icons show their "none" image while the radio is off.
    const Case cases[] = {
        {0, radio_mode_cd, 0, 0, 0, 0, 0, 6, 3, -8000}, {1, radio_mode_cd, 0, 0, 0, 1, 0, 0, 0, -8000},
        {0, radio_mode_fm, 2, 0, 0, 0, 3, 6, 3, -2000}, {1, radio_mode_fm, 2, 1, 1, 1, 3, 2, 1, -2000},
        {0, radio_mode_am, 5, 1, 1, 0, 12, 6, 3, -2000}, {1, radio_mode_am, 5, 0, 0, 1, 12, 5, 2, -2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("power " + std::to_string(c.power) + " mode " + std::to_string(c.mode));
        power_on = c.power;
        radio_mode = c.mode;
        current_preset = c.preset;
        display_index = c.mode == radio_mode_cd ? 0 : c.mode == radio_mode_fm ? c.preset + 1 : c.preset + 7;
        paused = c.paused;
        const auto snapshot = [] {
            return std::array<std::int32_t, 8>{power_on, radio_mode, current_preset, display_index,
                                               paused,   cd_volume,  file_volume,    cd_playing};
        };
        const auto before = snapshot();
        EXPECT_EQ(pause_light_value(&pause_light.header), c.pause);
        EXPECT_EQ(power_light_value(&power_light.header), c.power_light);
        EXPECT_EQ(caption_value(&station_caption.header), c.caption);
        EXPECT_EQ(preset_numbers_value(&preset_numbers.header), c.digits);
        EXPECT_EQ(mode_buttons_value(&mode_buttons.header), c.modes);
        EXPECT_EQ(volume_pointer_value(&volume_pointer_off.header), c.pointer);
        EXPECT_EQ(volume_pointer_value(&volume_pointer_on.header), c.pointer);
        EXPECT_EQ(snapshot(), before) << "a callback changed the state";
    }
}

// The pointer shows the level unclamped, below silence and above full.
TEST_F(RadioDisplay, VolumePointerShowsTheSelectedModesLevelUnclamped) {
    cd_volume = -10149;
    file_volume = 149;
    EXPECT_EQ(volume_pointer_value(&volume_pointer_on.header), -10149.0);
    radio_mode = radio_mode_am;
    EXPECT_EQ(volume_pointer_value(&volume_pointer_on.header), 149.0);
}

}  // namespace

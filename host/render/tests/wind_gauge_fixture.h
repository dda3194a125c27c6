// The real wind gauge on a panel, with a renderer, for the renderer's tests;
// record words a test changes are put back afterwards, since every panel of
// the process may share the loaded module's records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/layout.h"
#include "host/panel.h"
#include "host/render/gauge_renderer.h"
#include "host/words.h"

namespace host::render::testing {

// Wind gauge element numbers, depth first.
constexpr unsigned bezel = 1, compass_card = 2, speed_text = 3, wind_arrow = 4, heading_mark = 5,
                   aircraft_symbol = 6;
constexpr std::int32_t token_heading = 81, token_speed = 343, token_wind_from = 344;

inline std::uint32_t red_of(std::uint32_t rgb) { return (rgb >> 16) & 0xFF; }
inline std::uint32_t green_of(std::uint32_t rgb) { return (rgb >> 8) & 0xFF; }
inline std::uint32_t blue_of(std::uint32_t rgb) { return rgb & 0xFF; }
inline bool is_red(std::uint32_t rgb) { return red_of(rgb) >= 200 && green_of(rgb) <= 60 && blue_of(rgb) <= 60; }
inline bool is_whitish(std::uint32_t rgb) {
    return red_of(rgb) >= 120 && green_of(rgb) >= 120 && blue_of(rgb) >= 120;
}
inline bool is_dark(std::uint32_t rgb) { return red_of(rgb) <= 60 && green_of(rgb) <= 60 && blue_of(rgb) <= 60; }

class WindGauge : public ::testing::Test {
protected:
    WindGauge() : panel_(GAUGE_MODULE_DIR "/ZOLV_WIND_GAUGE.so"), renderer_(panel_) {}

    ~WindGauge() override {
        for (auto it = edits_.rbegin(); it != edits_.rend(); ++it) Words(it->address).set_word(0, it->original);
    }

    // Two updates, so that the arrow (which uses the heading of the update
    // before) and the card agree.
    void fly(double heading, double wind_from, double speed) {
        panel_.set_variable(token_heading, heading);
        panel_.set_variable(token_wind_from, wind_from);
        panel_.set_variable(token_speed, speed);
        panel_.update();
        panel_.update();
        ASSERT_TRUE(panel_.take_faults().empty());
    }

    Words record(unsigned element) const { return Words(panel_.model().elements.at(element - 1).address); }

    void set_word(unsigned element, unsigned word, Word value) {
        const Address address = record(element).address_of(word);
        edits_.push_back({address, Words(address).word(0)});
        Words(address).set_word(0, value);
    }
    void set_double(unsigned element, unsigned word, double value) {
        Word halves[2];
        std::memcpy(halves, &value, sizeof halves);
        set_word(element, word, halves[0]);
        set_word(element, word + 1, halves[1]);
    }
    void hide(unsigned element) {
        set_word(element, layout::element::image_flags,
                 record(element).word(layout::element::image_flags) | layout::element::hidden_flag);
    }

    Image picture() { return renderer_.render(); }

    Panel panel_;
    GaugeRenderer renderer_;

private:
    struct Edit {
        Address address;
        Word original;
    };
    std::vector<Edit> edits_;
};

}  // namespace host::render::testing

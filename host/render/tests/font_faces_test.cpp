// Font names of string records and the faces fontconfig finds for them.
#include <gtest/gtest.h>

#include "host/render/font_faces.h"

namespace host::render {
namespace {

// The rows expect a trailing Bold, in any case and even repeated, to be cut from the name and to
// raise the weight to at least 700: 400 becomes 700, while 900 stays 900. A weight of 0 comes back
// as 400.
TEST(FontRequest, ATrailingBoldIsAWeight) {
    struct Case {
        const char* name;
        int weight;
        const char* family;
        int wanted_weight;
    };
    const Case cases[] = {
        {"Courier New", 700, "Courier New", 700},
        {"Courier New", 400, "Courier New", 400},
        {"Courier New Bold", 400, "Courier New", 700},
        {"Impact Bold", 400, "Impact", 700},
        {"Impact BOLD", 900, "Impact", 900},
        {"Arial Bold Bold", 400, "Arial", 700},
        {"  Arial  ", 0, "Arial", 400},
        {"Bold", 400, "Bold", 400},       // a family named Bold, not a weight
        {"Boldface", 400, "Boldface", 400},
        {"", 400, "sans-serif", 400},
    };
    for (const Case& c : cases) {
        const FontRequest request = font_request(c.name, c.weight);
        EXPECT_EQ(request.family, c.family) << '"' << c.name << '"';
        EXPECT_EQ(request.weight, c.wanted_weight) << '"' << c.name << '"';
    }
}

// The wanted families are Liberation fonts, so these rows hold only where fontconfig can find
// those fonts.
TEST(FontFaces, TheGaugesFontsResolveToLookAlikes) {
    struct Case {
        const char* name;
        int weight;
        const char* family;
        bool bold;
    };
    const Case cases[] = {
        {"Courier New", 700, "Liberation Mono", true},        // the wind speed
        {"Courier New Bold", 400, "Liberation Mono", true},   // the navigator's digits
        {"Courier New", 400, "Liberation Mono", false},
        {"Impact Bold", 400, "Liberation Sans Narrow", true},  // the navigator's distance
    };
    FontFaces faces;
    for (const Case& c : cases) {
        const FoundFont found = faces.describe(c.name, c.weight);
        EXPECT_EQ(found.family, c.family) << c.name << " " << c.weight;
        EXPECT_EQ(found.bold, c.bold) << c.name << " " << c.weight;
        // A name that resolves must also give a face that can be used, so describe() and face()
        // are asked with the same arguments.
        EXPECT_NE(faces.face(c.name, c.weight), nullptr);
    }
    // Two requests for one name and weight must give the same pointer, not just an equal face.
    EXPECT_EQ(faces.face("Courier New", 700), faces.face("Courier New", 700));
}

}  // namespace
}  // namespace host::render

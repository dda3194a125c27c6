// Font faces for the font names of string records, found with fontconfig.
// A trailing " Bold" in the name (as in "Courier New Bold") is a weight, not
// part of the family. Families the system lacks fall back to the nearest
// look-alike: "Courier New" resolves through fontconfig's metric aliases
// (Liberation Mono), and "Impact", a heavy condensed face, falls back to a
// narrow sans.
#pragma once

#include <map>
#include <string>
#include <utility>

typedef struct _cairo_font_face cairo_font_face_t;

namespace host::render {

struct FontRequest {
    std::string family;  // without the weight word
    int weight = 400;    // 100 to 900, 400 normal, 700 bold
};

// The family and weight that a record's font name and weight ask for.
FontRequest font_request(const std::string& record_name, int record_weight);

struct FoundFont {
    std::string family;  // the family fontconfig chose
    std::string file;
    bool bold = false;   // the face chosen, or the emboldening asked for, is bold
};

class FontFaces {
public:
    FontFaces() = default;
    ~FontFaces();
    FontFaces(const FontFaces&) = delete;
    FontFaces& operator=(const FontFaces&) = delete;

    // A face for the record's font; null only when fontconfig finds no font
    // at all.
    cairo_font_face_t* face(const std::string& record_name, int record_weight);
    // What the face for the record's font is.
    FoundFont describe(const std::string& record_name, int record_weight);

private:
    struct Entry {
        cairo_font_face_t* face = nullptr;
        FoundFont found;
    };
    const Entry& entry(const std::string& record_name, int record_weight);

    std::map<std::pair<std::string, int>, Entry> faces_;
};

}  // namespace host::render

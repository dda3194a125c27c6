/*
 * Turns the font name and weight of a record into a cairo font face, with fontconfig choosing the
 * font. The name is first split into a family and a weight; these, followed by the fallback
 * families if there are some, form the pattern that fontconfig matches. The face and what was
 * found are kept under the name and weight as given, so a later call with the same pair skips the
 * search. The faces belong to FontFaces, whose destructor releases them, so a caller that takes no
 * reference of its own must not outlive it.
 */
#include "host/render/font_faces.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace host::render {
namespace {

// `word` must be lower case, since only the text is lowered for the comparison. The text must be
// longer than the word and have a space before it, so a font named just "Bold" keeps its name.
bool ends_with_word(const std::string& text, const std::string& word) {
    if (text.size() <= word.size()) return false;
    const std::size_t start = text.size() - word.size();
    if (text[start - 1] != ' ') return false;
    for (std::size_t n = 0; n < word.size(); ++n)
        if (std::tolower(static_cast<unsigned char>(text[start + n])) != word[n]) return false;
    return true;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Families to try after the requested one, for Windows faces that fontconfig
// has no alias for.
std::vector<const char*> fallbacks_for(const std::string& family) {
    std::string lower;
    for (char c : family) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "impact") return {"Liberation Sans Narrow", "DejaVu Sans Condensed", "sans-serif"};
    return {};
}

std::string pattern_string(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr) return {};
    return reinterpret_cast<const char*>(value);
}

}  // namespace

FontRequest font_request(const std::string& record_name, int record_weight) {
    FontRequest request;
    request.family = trimmed(record_name);
    // A weight of 0 or less counts as unset and becomes 400; others are held to 100 to 1000, so 50
    // becomes 100.
    request.weight = record_weight > 0 ? std::clamp(record_weight, 100, 1000) : 400;
    // "Courier New Bold" at 400 becomes "Courier New" at 700, while a weight of 900 stays 900. A
    // repeated word is taken off too.
    while (ends_with_word(request.family, "bold")) {
        request.family = trimmed(request.family.substr(0, request.family.size() - 4));
        request.weight = std::max(request.weight, 700);
    }
    if (request.family.empty()) request.family = "sans-serif";
    return request;
}

FontFaces::~FontFaces() {
    for (auto& [key, entry] : faces_) cairo_font_face_destroy(entry.face);
}

cairo_font_face_t* FontFaces::face(const std::string& record_name, int record_weight) {
    return entry(record_name, record_weight).face;
}

FoundFont FontFaces::describe(const std::string& record_name, int record_weight) {
    return entry(record_name, record_weight).found;
}

const FontFaces::Entry& FontFaces::entry(const std::string& record_name, int record_weight) {
    const auto key = std::make_pair(record_name, record_weight);
    if (auto found = faces_.find(key); found != faces_.end()) return found->second;

    const FontRequest request = font_request(record_name, record_weight);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.family.c_str()));
    for (const char* fallback : fallbacks_for(request.family))
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(fallback));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(request.weight));
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // Both substitutions must come before the match: the first applies the configured aliases, the
    // second fills in what the pattern leaves unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);

    Entry entry;
    if (match) {
        entry.found.family = pattern_string(match, FC_FAMILY);
        entry.found.file = pattern_string(match, FC_FILE);
        int weight = 0;
        FcBool embolden = FcFalse;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
        entry.found.bold = weight >= FC_WEIGHT_BOLD || embolden;
        entry.face = cairo_ft_font_face_create_for_pattern(match);
        FcPatternDestroy(match);
        // cairo reports failure through a face in an error state, not through a null pointer, so
        // such a face is swapped for null.
        if (cairo_font_face_status(entry.face) != CAIRO_STATUS_SUCCESS) {
            cairo_font_face_destroy(entry.face);
            entry.face = nullptr;
        }
    }
    // An entry without a face is kept too, so a failed search is not repeated. Map nodes stay put,
    // so the returned reference remains valid as more fonts are added.
    return faces_.emplace(key, std::move(entry)).first->second;
}

}  // namespace host::render

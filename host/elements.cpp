#include "host/elements.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "host/gauge_module.h"
#include "host/hex_text.h"
#include "host/layout.h"
#include "host/words.h"

namespace host {
namespace {

constexpr double pi = 3.14159265358979323846;

const char* const block_callback_names[3] = {"x callback", "y callback", "rotation callback"};
constexpr unsigned string_sources[3] = {layout::string::source_1, layout::string::source_2, layout::string::source_3};
constexpr unsigned block_words[3] = {layout::sprite::x_block, layout::sprite::y_block, layout::sprite::rotation_block};

// The shortest turn from `from` to `to`, in degrees.
double turn_between(double from, double to) {
    double difference = std::fmod(to - from, 360.0);
    if (difference > 180.0) difference -= 360.0;
    if (difference < -180.0) difference += 360.0;
    return difference;
}

}  // namespace

ElementEngine::ElementEngine(const GaugeModel& model, const GaugeModule& module, const SimulationVariables& variables,
                             ModuleCaller& caller)
    : model_(model), module_(module), variables_(variables), caller_(caller), runtime_(model.elements.size()) {
    const std::size_t count = model.elements.size();
    for (unsigned n = 0; n < count; ++n) {
        order_.push_back(n);
        unsigned end = n + 1;
        while (end < count && model.elements[end].depth > model.elements[n].depth) ++end;
        subtree_end_.push_back(end);
        // The first element at an address is the one index_of finds.
        if (model.index_of(model.elements[n].address) == static_cast<int>(n))
            roots_.emplace_back(model.elements[n].address, n);
        const ElementNode& node = model.elements[n];
        records_.push_back(Words::checked(node.address, layout::record_words(node.kind, model.version)));
        updaters_.push_back(updater_of(node.kind, model.version == 700));
        // The names of the element's callbacks in reports, made here once.
        auto name = [&](const char* what) {
            return CallName("element ").add(n + 1).add(" (").add(kind_name(model.elements[n].kind)).add(") ").add(what);
        };
        std::array<CallName, 3>& names = call_names_.emplace_back();
        switch (model.elements[n].kind) {
            case layout::element::needle: names[0] = name("needle callback"); break;
            case layout::element::string: names[0] = name("string callback"); break;
            case layout::element::icon: names[0] = name("icon callback"); break;
            case layout::element::sprite:
                for (unsigned b = 0; b < 3; ++b) names[b] = name(block_callback_names[b]);
                break;
        }
    }
    std::sort(roots_.begin(), roots_.end());
}

std::string ElementEngine::name_of(unsigned index) const {
    return "element " + std::to_string(index + 1) + " (" + kind_name(model_.elements[index].kind) + ")";
}

std::span<const unsigned> ElementEngine::find_elements_under(Address first, const char* service) {
    auto found = std::lower_bound(roots_.begin(), roots_.end(), std::pair<Address, unsigned>(first, 0));
    if (found != roots_.end() && found->first == first) {
        const unsigned start = found->second;
        last_first_ = first;
        last_start_ = start;
        last_count_ = subtree_end_[start] - start;
        return std::span<const unsigned>(order_).subspan(last_start_, last_count_);
    }
    caller_.fault(std::string(service) + " was given " + hex_address(first) + ", which is no element of gauge \"" +
                  model_.name + "\"");
    return {};
}

void ElementEngine::load_bitmap(std::int32_t id, unsigned index, const char* role) {
    if (bitmaps_.count(id) != 0) return;
    const std::span<const unsigned char> data = module_.bitmap_resource(id);
    if (data.empty()) {
        caller_.warn(name_of(index) + ": the module has no bitmap " + std::to_string(id) + " (" + role + ")");
        return;
    }
    std::string error;
    std::optional<DibLayout> layout = check_dib(data, &error);
    if (!layout) {
        caller_.warn(name_of(index) + ": bitmap " + std::to_string(id) + " cannot be read: " + error);
        return;
    }
    bitmaps_.emplace(id, KeptBitmap{data, *layout, nullptr});
}

const Bitmap* ElementEngine::bitmap(std::int32_t id) const {
    auto found = bitmaps_.find(id);
    if (found == bitmaps_.end()) return nullptr;
    const KeptBitmap& kept = found->second;
    // Decoded once and kept: the pointer given out stays good for the
    // engine's life.
    if (!kept.decoded) kept.decoded = std::make_unique<Bitmap>(decode_checked_dib(kept.data, kept.layout));
    return kept.decoded.get();
}

std::optional<std::pair<int, int>> ElementEngine::bitmap_size(std::int32_t id) const {
    auto found = bitmaps_.find(id);
    if (found == bitmaps_.end()) return std::nullopt;
    return std::pair(found->second.layout.width, found->second.layout.height);
}

Address ElementEngine::image_record(Address element) const {
    int index = model_.index_of(element);
    if (index < 0 || !runtime_[static_cast<unsigned>(index)].image) return 0;
    return address_of(runtime_[static_cast<unsigned>(index)].image.get());
}

void ElementEngine::install(Address first) {
    Address previous = 0;
    for (unsigned index : elements_under(first, "element_list_install")) {
        const ElementNode& node = model_.elements[index];
        Words element(node.address);
        Runtime& runtime = runtime_[index];
        element.set_word(layout::element::previous_x, element.word(layout::element::x));
        element.set_word(layout::element::previous_y, element.word(layout::element::y));
        element.set_word(layout::element::previous_element, previous);
        previous = node.address;
        const std::int32_t bitmap_id = element.signed_word(layout::element::bitmap_id);
        switch (node.kind) {
            case layout::element::static_image: {
                load_bitmap(bitmap_id, index, "image");
                runtime.image = std::make_unique<Word[]>(image_record_words);  // zeroed
                if (const std::optional<std::pair<int, int>> size = bitmap_size(bitmap_id)) {
                    runtime.image[1] = static_cast<Word>(size->first);
                    runtime.image[2] = static_cast<Word>(size->second);
                }
                element.set_word(layout::static_image::image, address_of(runtime.image.get()));
                break;
            }
            case layout::element::needle:
                load_bitmap(bitmap_id, index, "needle");
                // The direction from the needle's position to each entry's
                // point. The table was read and checked when the gauge was
                // loaded; its angle words are left as the module declared them.
                runtime.table_angles.clear();
                runtime.table_turns.clear();
                for (const NonlinearityPoint& point : node.nonlinearity) {
                    const double dx = static_cast<double>(point.x) - element.signed_word(layout::element::x);
                    const double dy = static_cast<double>(point.y) - element.signed_word(layout::element::y);
                    runtime.table_angles.push_back(std::atan2(dy, dx) * 180.0 / pi);
                }
                // The shortest turn from each entry's direction to the next's.
                for (std::size_t n = 1; n < runtime.table_angles.size(); ++n)
                    runtime.table_turns.push_back(turn_between(runtime.table_angles[n - 1], runtime.table_angles[n]));
                break;
            case layout::element::string: {
                const Word max_characters = std::min<Word>(element.word(layout::string::max_characters), 4096);
                try {
                    runtime.text_buffer = GuardedBuffer(
                        static_cast<std::size_t>(max_characters) + 1,
                        "the text buffer of " + name_of(index) + ", which holds " + std::to_string(max_characters) +
                            " characters and the terminator");
                } catch (const std::bad_alloc&) {
                    caller_.fault(name_of(index) + ": the host could not allocate its text buffer");
                    break;
                }
                element.set_word(layout::string::buffer, address_of(runtime.text_buffer.data()));
                break;
            }
            case layout::element::icon: {
                const Word count = element.word(layout::icon::bitmap_count);
                for (Word n = 0; n < count && n < 256; ++n)
                    load_bitmap(bitmap_id + static_cast<std::int32_t>(n), index, "icon");
                break;
            }
            case layout::element::sprite:
                load_bitmap(bitmap_id, index, "sprite texture");
                load_bitmap(bitmap_id + 3, index, "sprite area");
                break;
        }
    }
    installed_ = true;
}

void ElementEngine::initialize(Address first) {
    for (unsigned index : elements_under(first, "element_list_initialize")) {
        const Words element = record(index);
        switch (model_.elements[index].kind) {
            case layout::element::needle: refresh_source(index, element, 0, layout::needle::source); break;
            case layout::element::icon: refresh_source(index, element, 0, layout::icon::source); break;
            case layout::element::string:
                for (unsigned n = 0; n < 3; ++n) refresh_source(index, element, n, string_sources[n]);
                break;
            case layout::element::sprite:
                for (unsigned n = 0; n < 3; ++n) refresh_source(index, element, n, block_words[n]);
                break;
        }
    }
}

namespace {

// An element record of kind `Kind` that the host checked at load for the
// length its kind has in the gauge's version (`V700`): read and written at
// fixed words, each access proved inside that length when it is compiled,
// and none going through the memory probe.
template <Word Kind, bool V700>
class CheckedRecord {
public:
    static constexpr unsigned words = layout::record_words(Kind, V700 ? 700 : 610);
    explicit CheckedRecord(const Words& record) : bytes_(pointer_to<char>(record.base())) {}

    Address base() const { return address_of(bytes_); }
    template <unsigned N>
    Address address() const {
        static_assert(N < words);
        return base() + 4 * N;
    }
    template <unsigned N, class T = Word>
    T get() const {
        static_assert(4 * N + sizeof(T) <= 4 * words);
        T value;
        std::memcpy(&value, bytes_ + 4 * N, sizeof value);
        return value;
    }
    template <unsigned N, class T>
    void set(T value) const {
        static_assert(4 * N + sizeof(T) <= 4 * words);
        std::memcpy(bytes_ + 4 * N, &value, sizeof value);
    }

private:
    char* bytes_;
};

}  // namespace

ElementEngine::Updater ElementEngine::updater_of(Word kind, bool v700) {
    switch (kind) {
        case layout::element::needle: return v700 ? &run<&ElementEngine::update_needle<true>> : &run<&ElementEngine::update_needle<false>>;
        case layout::element::string: return v700 ? &run<&ElementEngine::update_string<true>> : &run<&ElementEngine::update_string<false>>;
        case layout::element::icon: return &run<&ElementEngine::update_icon>;
        case layout::element::sprite: return &run<&ElementEngine::update_sprite>;
        default: return nullptr;  // a static image: nothing to update
    }
}

void ElementEngine::update(Address first) {
    // Each element's update was chosen by its kind and the gauge's version at load.
    const Updater* const updaters = updaters_.data();
    for (unsigned index : elements_under(first, "element_list_update"))
        if (const Updater updater = updaters[index]) updater(*this, index);
}

template <bool V700>
void ElementEngine::update_needle(unsigned index) {
    const CheckedRecord<layout::element::needle, V700> element(record(index));
    Runtime& runtime = runtime_[index];
    const Address source = element.template address<layout::needle::source>();
    variables_.refresh_checked(source, runtime.sources[0]);
    const Address callback = element.template get<V700 ? layout::needle::callback_700 : layout::needle::callback_610>();
    std::optional<double> value;
    if (callback != 0) {
        const Word argument = V700 ? element.base() : source;
        value = call_double(call_names_[index][0], callback, std::span(&argument, 1));
    } else {
        value = element.template get<layout::needle::source + layout::variable::value, double>();
    }
    runtime.result = value;
    if (!value) return;
    runtime.needle_angle = runtime.table_angles.empty() ? *value : nonlinear_angle(index, *value);
}

// The direction, in degrees clockwise from the gauge's x axis, from the
// needle's position towards the point the table gives for `value`: between
// two entries by their angles, clamped to the first and last entry.
double ElementEngine::nonlinear_angle(unsigned index, double value) const {
    const std::vector<NonlinearityPoint>& table = model_.elements[index].nonlinearity;
    const Runtime& runtime = runtime_[index];
    const std::vector<double>& angles = runtime.table_angles;
    const std::size_t count = std::min(table.size(), angles.size());
    auto angle = [&](std::size_t n) { return angles[n]; };
    auto entry_value = [&](std::size_t n) { return table[n].value; };
    if (std::isnan(value)) return angle(0);
    if (value <= entry_value(0)) return angle(0);
    for (std::size_t n = 1; n < count; ++n) {
        if (value <= entry_value(n)) {
            const double low = entry_value(n - 1), high = entry_value(n);
            const double t = high > low ? (value - low) / (high - low) : 1.0;
            return angle(n - 1) + t * runtime.table_turns[n - 1];
        }
    }
    return angle(count - 1);
}

template <bool V700>
void ElementEngine::update_string(unsigned index) {
    const CheckedRecord<layout::element::string, V700> element(record(index));
    Runtime& runtime = runtime_[index];
    variables_.refresh_checked(element.template address<layout::string::source_1>(), runtime.sources[0]);
    variables_.refresh_checked(element.template address<layout::string::source_2>(), runtime.sources[1]);
    variables_.refresh_checked(element.template address<layout::string::source_3>(), runtime.sources[2]);
    char* const buffer = runtime.text_buffer.data();
    if (buffer == nullptr) [[unlikely]] {
        caller_.fault(name_of(index) + " was updated before element_list_install gave it a text buffer");
        return;
    }
    element.template set<layout::string::buffer>(address_of(buffer));
    const Address callback = element.template get<V700 ? layout::string::callback_700 : layout::string::callback_610>();
    if (callback == 0) {
        runtime.result.reset();
    } else if constexpr (V700) {
        const Word argument = element.base();
        runtime.result = call_double(call_names_[index][0], callback, std::span(&argument, 1));
    } else {
        // Version 610 passes the first source variable's value, by value:
        // its two words as they lie in the variable, low word first.
        const Word arguments[2] = {element.template get<layout::string::source_1 + layout::variable::value>(),
                                   element.template get<layout::string::source_1 + layout::variable::value + 1>()};
        runtime.result = call_double(call_names_[index][0], callback, arguments);
    }
    // A callback that writes past the buffer's end faults on the guard page
    // after it, before it reaches anything else. The text is read from the
    // buffer when a state is asked for, as a panel reads it when it draws.
    runtime.text_written = true;
}

void ElementEngine::update_icon(unsigned index) {
    // An icon's record is the same in both versions.
    const CheckedRecord<layout::element::icon, false> element(record(index));
    Runtime& runtime = runtime_[index];
    variables_.refresh_checked(element.address<layout::icon::source>(), runtime.sources[0]);
    const Address callback = element.get<layout::icon::callback>();
    const std::int32_t count = static_cast<std::int32_t>(std::min<Word>(element.get<layout::icon::bitmap_count>(), INT32_MAX));
    std::int32_t shown = 0;
    if (callback != 0) {
        const Word argument = element.base();
        runtime.result = call_double(call_names_[index][0], callback, std::span(&argument, 1));
        if (!runtime.result) return;
        const double result = *runtime.result;
        // Within +-1e9 a 32-bit truncation is exact.
        shown = std::isfinite(result) ? static_cast<std::int32_t>(std::clamp(result, -1e9, 1e9)) : -1;
        if (shown < 0 || shown >= count) [[unlikely]] {
            if (!runtime.range_noted) note_icon_range(index, result, element.get<layout::icon::bitmap_count>());
            shown = std::clamp<std::int32_t>(shown, 0, std::max<std::int32_t>(count - 1, 0));
        }
    }
    runtime.icon_index = static_cast<int>(shown);
    runtime.shown_bitmap = element.get<layout::element::bitmap_id, std::int32_t>() + shown;
}

// Noted once: the text is not built again at every update. Apart from the
// icon's update, which runs many times an update and seldom comes here.
void ElementEngine::note_icon_range(unsigned index, double result, Word bitmaps) {
    caller_.note(name_of(index) + " icon range", name_of(index) + " callback returned " + format_number(result) +
                                                     ", outside its " + std::to_string(bitmaps) +
                                                     " bitmaps; the nearest is drawn whenever it does");
    runtime_[index].range_noted = true;
}

void ElementEngine::update_sprite(unsigned index) {
    // A sprite's record is the same in both versions.
    const CheckedRecord<layout::element::sprite, false> element(record(index));
    Runtime& runtime = runtime_[index];
    auto block = [&]<unsigned Block>(unsigned b) {
        const Address variable = element.template address<Block>();
        variables_.refresh_checked(variable, runtime.sources[b]);
        const Address callback = element.template get<Block + layout::sprite::block_callback>();
        std::optional<double> value;
        if (callback != 0) {
            value = call_double(call_names_[index][b], callback, std::span(&variable, 1));
            if (b == 2) runtime.result = value;
        } else {
            value = element.template get<Block + layout::variable::value, double>();
        }
        if (value) runtime.sprite[b] = *value * element.template get<Block + layout::sprite::block_scale, double>();
    };
    block.template operator()<layout::sprite::x_block>(0);
    block.template operator()<layout::sprite::y_block>(1);
    block.template operator()<layout::sprite::rotation_block>(2);
}

void ElementEngine::plot(Address first) {
    if (!elements_under(first, "element_list_plot").empty()) ++frames_;
}

void ElementEngine::kill(Address first) {
    for (unsigned index : elements_under(first, "element_list_kill")) {
        Words element = record(index);
        Runtime& runtime = runtime_[index];
        if (model_.elements[index].kind == layout::element::static_image)
            element.set_word(layout::static_image::image, 0);
        if (model_.elements[index].kind == layout::element::string) element.set_word(layout::string::buffer, 0);
        runtime = Runtime{};
    }
    installed_ = false;
}

std::vector<ElementState> ElementEngine::states() const {
    std::vector<ElementState> states;
    for (unsigned index = 0; index < model_.elements.size(); ++index) {
        const ElementNode& node = model_.elements[index];
        const Runtime& runtime = runtime_[index];
        Words element = record(index);
        ElementState state;
        state.number = index + 1;
        state.depth = node.depth;
        state.kind = node.kind;
        state.bitmap_id = element.signed_word(layout::element::bitmap_id);
        state.x = element.signed_word(layout::element::x);
        state.y = element.signed_word(layout::element::y);
        state.image_flags = element.word(layout::element::image_flags);
        state.hidden = (state.image_flags & layout::element::hidden_flag) != 0;
        state.result = runtime.result;
        for (const FailureEntry& failure : node.failures) state.failures.emplace_back(failure.key, failure.action);
        auto source = [&](unsigned word) {
            Words variable = element.offset(word);
            state.sources.push_back(
                {variable.signed_word(layout::variable::token), variable.double_at(layout::variable::value)});
        };
        switch (node.kind) {
            case layout::element::needle:
                source(layout::needle::source);
                state.needle_angle = runtime.needle_angle;
                break;
            case layout::element::string:
                source(layout::string::source_1);
                source(layout::string::source_2);
                source(layout::string::source_3);
                if (runtime.text_written && runtime.text_buffer) {
                    const char* buffer = runtime.text_buffer.data();
                    state.text.emplace(buffer, strnlen(buffer, runtime.text_buffer.size()));
                }
                state.foreground = element.word(layout::string::foreground);
                state.background = element.word(layout::string::background);
                state.highlight = element.word(layout::string::highlight);
                state.font = element.inline_text(layout::string::font_name, layout::string::font_name_bytes);
                state.font_weight = element.word(layout::string::font_weight);
                state.width = element.signed_word(layout::string::width);
                state.height = element.signed_word(layout::string::height);
                break;
            case layout::element::icon:
                source(layout::icon::source);
                state.icon_index = runtime.icon_index;
                state.shown_bitmap = runtime.icon_index ? runtime.shown_bitmap : state.bitmap_id;
                break;
            case layout::element::sprite:
                for (unsigned block : block_words) source(block);
                state.sprite_x = runtime.sprite[0];
                state.sprite_y = runtime.sprite[1];
                state.sprite_rotation = runtime.sprite[2];
                break;
        }
        states.push_back(std::move(state));
    }
    return states;
}

}  // namespace host

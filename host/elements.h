// The host's side of the element records: it fills their host words, keeps
// their source variables current, calls their callbacks and remembers what
// each element shows.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/bitmap.h"
#include "host/gauge_model.h"
#include "host/gauge_state.h"
#include "host/guarded_buffers.h"
#include "host/module_caller.h"
#include "host/simulation_variables.h"
#include "host/words.h"

namespace host {

class GaugeModule;

class ElementEngine {
public:
    ElementEngine(const GaugeModel& model, const GaugeModule& module, const SimulationVariables& variables,
                  ModuleCaller& caller);

    void install(Address first);
    void initialize(Address first);
    void update(Address first);
    void plot(Address first);
    void kill(Address first);

    bool installed() const { return installed_; }
    unsigned frames_plotted() const { return frames_; }
    // The image record the host gave the static image at `element`, or 0.
    Address image_record(Address element) const;
    // A bitmap of the module that the elements show, decoded when first
    // asked for (a run that draws nothing decodes none); null for one the
    // module lacks or that cannot be read. Like the rest of the panel, on
    // the panel's thread.
    const Bitmap* bitmap(std::int32_t id) const;
    // Its width and height, known without decoding it.
    std::optional<std::pair<int, int>> bitmap_size(std::int32_t id) const;

    std::vector<ElementState> states() const;

    // Host image record: word 0 flags, words 1 and 2 the bitmap's width and
    // height (the background size address points at word 1).
    static constexpr unsigned image_record_words = 8;

private:
    struct Runtime {
        std::unique_ptr<Word[]> image;  // static images
        GuardedBuffer text_buffer;      // strings: max characters + 1, then a guard page
        // Version 700 needles: the host's angle for each nonlinearity entry,
        // kept here rather than in the module's table, whose real length
        // the host cannot know.
        std::vector<double> table_angles;
        std::vector<double> table_turns;  // from entry n to n + 1, the shorter way
        std::optional<double> result;
        std::optional<double> needle_angle;
        std::optional<double> sprite[3];
        std::optional<int> icon_index;
        std::int32_t shown_bitmap = 0;
        // The string was updated once at least: its text is what its
        // buffer holds (read when a state is asked for, not at each update).
        bool text_written = false;
        // The element's source variables (needles and icons have one,
        // strings and sprites three), in the order of their words.
        SimulationVariables::Source sources[3];
        // An icon callback's result outside its bitmaps has been noted.
        bool range_noted = false;
    };
    // Refreshes the source variable at `word` of the element at `index`
    // (its record `element`, checked at load), its `n`th.
    void refresh_source(unsigned index, const Words& element, unsigned n, unsigned word) {
        variables_.refresh_checked(element.address_of(word), runtime_[index].sources[n]);
    }

    // The elements of the subtree under the element at `first`, depth first;
    // empty, with a fault, for an address that is no element.
    // Every update asks for the same list or two: the last one found is
    // given again without a search (the tree is fixed at load).
    std::span<const unsigned> elements_under(Address first, const char* service) {
        if (first == last_first_ && first != 0) [[likely]]
            return std::span<const unsigned>(order_).subspan(last_start_, last_count_);
        return find_elements_under(first, service);
    }
    std::span<const unsigned> find_elements_under(Address first, const char* service);
    std::string name_of(unsigned index) const;
    // The element's record, checked at load: read and written directly.
    Words record(unsigned index) const { return records_[index]; }
    void load_bitmap(std::int32_t id, unsigned index, const char* role);
    template <bool V700>
    void update_needle(unsigned index);
    template <bool V700>
    void update_string(unsigned index);
    void update_icon(unsigned index);
    [[gnu::noinline, gnu::cold]] void note_icon_range(unsigned index, double result, Word bitmaps);
    void update_sprite(unsigned index);
    std::optional<double> call_double(const CallName& what, Address function, std::span<const Word> args) {
        return caller_.call_double(what, function, args);
    }
    double nonlinear_angle(unsigned index, double value) const;

    const GaugeModel& model_;
    const GaugeModule& module_;
    const SimulationVariables& variables_;
    ModuleCaller& caller_;
    std::vector<Runtime> runtime_;
    // Made at load: the model lists elements depth first, so the subtree
    // under element n is indices n to subtree_end_[n], taken from `order_`
    // (0, 1, 2...); `roots_` finds an element's index by its address.
    std::vector<unsigned> order_;
    std::vector<unsigned> subtree_end_;
    std::vector<std::pair<Address, unsigned>> roots_;  // by address
    // The list elements_under found last, for the next ask of the same.
    Address last_first_ = 0;
    unsigned last_start_ = 0;
    unsigned last_count_ = 0;
    // Each element's callbacks by name in reports: the first for needles,
    // strings and icons, x, y and rotation for sprites.
    std::vector<std::array<CallName, 3>> call_names_;
    std::vector<Words> records_;  // record(n), made at load
    // Each element's update for its kind and the gauge's version, chosen at
    // load (null for a static image).
    using Updater = void (*)(ElementEngine&, unsigned index);
    template <auto Update>
    static void run(ElementEngine& engine, unsigned index) {
        (engine.*Update)(index);
    }
    static Updater updater_of(Word kind, bool v700);
    std::vector<Updater> updaters_;
    // Each bitmap where the module holds it (the engine lives no longer than
    // the module's load), checked when the elements were installed; its
    // pixels are decoded at the first bitmap() of it, reading only inside
    // what was checked.
    struct KeptBitmap {
        std::span<const unsigned char> data;
        DibLayout layout;
        mutable std::unique_ptr<Bitmap> decoded;
    };
    std::map<std::int32_t, KeptBitmap> bitmaps_;
    bool installed_ = false;
    unsigned frames_ = 0;
};

}  // namespace host

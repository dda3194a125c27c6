#include "host/gauge_model.h"

#include <cmath>
#include <set>

#include "host/gauge_state.h"
#include "host/host_error.h"
#include "host/hex_text.h"
#include "host/layout.h"

namespace host {
namespace {

// Longer lists than these are taken for a missing end marker.
constexpr std::size_t max_list_entries = 4096;
constexpr std::size_t max_mouse_records = 4096;

// Every element record holds host words (the previous position and element,
// an image record, a text buffer, current source variables), so the whole
// record must be writable: a record declared const sits in read-only memory.
void check_writable(const ElementNode& node, const std::string& name, Word version, const MemoryMap& memory) {
    const unsigned words = layout::record_words(node.kind, version);
    switch (memory.access(node.address, 4 * words)) {
        case MemoryAccess::read_write: return;
        case MemoryAccess::read:
            throw HostError(name + " at " + hex_address(node.address) +
                            " lies in read-only memory, but the host writes the host words of its record: "
                            "the module must declare it as writable data, not const");
        case MemoryAccess::none:
            throw HostError(name + " at " + hex_address(node.address) + ": its record of " + std::to_string(words) +
                            " words runs into memory that cannot be read");
    }
}

void walk(GaugeModel& model, Address element, unsigned depth, int parent, std::set<Address>& seen,
          const MemoryMap& memory) {
    if (!seen.insert(element).second)
        throw HostError("element at " + hex_address(element) + " is named in more than one element list");
    Words record(element);
    ElementNode node;
    node.address = element;
    node.kind = record.word(layout::element::kind);
    node.depth = depth;
    node.parent = parent;
    node.failures = read_failure_list(record.word(layout::element::failures));
    const std::string number = "element " + std::to_string(model.elements.size() + 1);
    if (layout::record_words(node.kind, model.version) == 0 ||
        (node.kind == layout::element::icon && model.version != 700) ||
        (node.kind == layout::element::sprite && model.version != 610))
        throw HostError(number + " at " + hex_address(element) + " has kind " + std::to_string(node.kind) +
                        ", which a version " + std::to_string(model.version) + " gauge cannot declare");
    const std::string name = number + " (" + kind_name(node.kind) + ")";
    check_writable(node, name, model.version, memory);
    // Version 610 needles have no table: their words 28 and 29 are not read.
    if (node.kind == layout::element::needle && model.version == 700) {
        const Address table = record.word(layout::needle::nonlinearity);
        const Word count = record.word(layout::needle::nonlinearity_count);
        if (table != 0 && count != 0) node.nonlinearity = read_nonlinearity_table(table, count, name, memory);
    }
    const int index = static_cast<int>(model.elements.size());
    model.elements.push_back(std::move(node));
    for (Address next : read_pointer_list(record.word(layout::element::next_elements), "next-element list"))
        walk(model, next, depth + 1, index, seen, memory);
}

}  // namespace

std::vector<Address> read_pointer_list(Address list, const char* what) {
    std::vector<Address> entries;
    if (list == 0) return entries;
    Words words(list);
    for (unsigned n = 0;; ++n) {
        if (n == max_list_entries)
            throw HostError(std::string(what) + " at " + hex_address(list) + " has no null end within " +
                            std::to_string(max_list_entries) + " entries");
        Address entry = words.word(n);
        if (entry == 0) break;
        entries.push_back(entry);
    }
    return entries;
}

std::vector<FailureEntry> read_failure_list(Address list) {
    std::vector<FailureEntry> entries;
    if (list == 0) return entries;
    for (unsigned n = 0;; ++n) {
        if (n == max_list_entries)
            throw HostError("failure list at " + hex_address(list) + " has no record with key 0 within " +
                            std::to_string(max_list_entries) + " records");
        Words record(list + 4 * layout::failure::words * n);
        Word key = record.word(layout::failure::key);
        if (key == 0) break;
        entries.push_back({key, record.word(layout::failure::action)});
    }
    return entries;
}

std::vector<NonlinearityPoint> read_nonlinearity_table(Address table, Word count, const std::string& owner,
                                                       const MemoryMap& memory) {
    if (count > max_nonlinearity_entries)
        throw HostError(owner + " declares " + std::to_string(count) + " nonlinearity entries; a table holds at most " +
                        std::to_string(max_nonlinearity_entries));
    const std::size_t bytes = 4 * layout::nonlinearity::words * static_cast<std::size_t>(count);
    if (memory.access(table, bytes) == MemoryAccess::none)
        throw HostError(owner + ": its nonlinearity table of " + std::to_string(count) + " entries at " +
                        hex_address(table) + " runs into memory that cannot be read" +
                        (count > 1 ? " (is the table as long as word 29 says?)" : ""));
    std::vector<NonlinearityPoint> points;
    points.reserve(count);
    for (Word n = 0; n < count; ++n) {
        Words entry(table + 4 * layout::nonlinearity::words * n);
        NonlinearityPoint point;
        point.x = entry.signed_word(layout::nonlinearity::x);
        point.y = entry.signed_word(layout::nonlinearity::y);
        point.value = entry.double_at(layout::nonlinearity::value);
        const std::string entry_name = owner + ": nonlinearity entry " + std::to_string(n + 1);
        if (!std::isfinite(point.value))
            throw HostError(entry_name + " of " + std::to_string(count) + " has value " + format_number(point.value) +
                            "; the entries hold finite values in increasing order");
        // Entries are listed in increasing value; one that goes back is most
        // likely not part of the table at all.
        if (n > 0 && point.value < points.back().value)
            throw HostError(entry_name + " has value " + format_number(point.value) + ", less than entry " +
                            std::to_string(n) + "'s " + format_number(points.back().value) +
                            "; the entries must be in increasing value (does the table have the " +
                            std::to_string(count) + " entries word 29 declares?)");
        points.push_back(point);
    }
    return points;
}

std::vector<MouseRecord> read_mouse_list(Address list) {
    std::vector<MouseRecord> records;
    if (list == 0) return records;
    std::vector<int> open_parents;
    for (unsigned n = 0;; ++n) {
        if (n == max_mouse_records)
            throw HostError("mouse rectangle list at " + hex_address(list) + " has no end-of-list record within " +
                            std::to_string(max_mouse_records) + " records");
        Words words(list + 4 * layout::mouse::words * n);
        MouseRecord record;
        record.index = n;
        record.address = words.base();
        record.type = words.word(layout::mouse::type);
        if (record.type == layout::mouse::end_of_list) break;
        record.x = words.signed_word(layout::mouse::x);
        record.y = words.signed_word(layout::mouse::y);
        record.width = words.signed_word(layout::mouse::width);
        record.height = words.signed_word(layout::mouse::height);
        record.cursor = words.signed_word(layout::mouse::cursor);
        record.help_id = words.word(layout::mouse::help_id);
        record.event_flags = words.word(layout::mouse::event_flags);
        if (record.type == layout::mouse::tooltip) {
            record.argument_count = words.word(layout::mouse::argument_count);
            record.tooltip_text = words.word(layout::mouse::tooltip_text);
            record.arguments = words.word(layout::mouse::arguments);
        } else {
            record.key_event = words.word(layout::mouse::key_event);
            record.handler = words.word(layout::mouse::handler);
            record.handler_data = words.word(layout::mouse::handler_data);
        }
        record.parent = open_parents.empty() ? -1 : open_parents.back();
        switch (record.type) {
            case layout::mouse::parent: open_parents.push_back(static_cast<int>(n)); break;
            case layout::mouse::end_of_parent:
                if (open_parents.empty())
                    throw HostError("mouse rectangle " + std::to_string(n + 1) + " ends a parent that is not open");
                open_parents.pop_back();
                break;
            case layout::mouse::child:
            case layout::mouse::tooltip:
                if (open_parents.empty())
                    throw HostError("mouse rectangle " + std::to_string(n + 1) + " lies outside every parent");
                break;
            default:
                throw HostError("mouse rectangle " + std::to_string(n + 1) + " has unknown type " +
                                std::to_string(record.type));
        }
        records.push_back(record);
    }
    return records;
}

GaugeModel GaugeModel::read(Address header) {
    if (header == 0) throw HostError("the gauge table names no gauge header");
    GaugeModel model;
    model.header = header;
    Words words(header);
    model.version = words.word(layout::header::version);
    if (model.version != 610 && model.version != 700)
        throw HostError("gauge header at " + hex_address(header) + " has version " + std::to_string(model.version) +
                        "; this host knows versions 610 and 700");
    model.name = words.text_at(layout::header::name, 64);
    std::vector<Address> roots = read_pointer_list(words.word(layout::header::element_list), "element list");
    if (roots.empty()) throw HostError("gauge \"" + model.name + "\" has an empty element list");
    std::set<Address> seen;
    const MemoryMap memory = MemoryMap::of_process();
    for (Address root : roots) walk(model, root, 0, -1, seen, memory);
    return model;
}

int GaugeModel::index_of(Address element) const {
    for (std::size_t n = 0; n < elements.size(); ++n)
        if (elements[n].address == element) return static_cast<int>(n);
    return -1;
}

std::vector<unsigned> GaugeModel::subtree(Address root) const {
    std::vector<unsigned> indices;
    int start = index_of(root);
    if (start < 0) return indices;
    indices.push_back(static_cast<unsigned>(start));
    for (std::size_t n = static_cast<std::size_t>(start) + 1; n < elements.size(); ++n) {
        if (elements[n].depth <= elements[static_cast<std::size_t>(start)].depth) break;
        indices.push_back(static_cast<unsigned>(n));
    }
    return indices;
}

}  // namespace host

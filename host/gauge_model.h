// The shape of a module's gauge as the host finds it by walking the records:
// the gauge table, the element tree, failure lists, nonlinearity tables and
// mouse lists, each to its end marker or its declared length. Reading the
// gauge also checks that the host can do what it must with the records: write
// the host words of every element, and read every entry of every table.
#pragma once

#include <string>
#include <vector>

#include "host/abi.h"
#include "host/module_memory.h"
#include "host/words.h"

namespace host {

struct FailureEntry {
    Word key = 0;
    Word action = 0;
};

// A NonlinearityEntry as declared: its point on the gauge and its value.
struct NonlinearityPoint {
    std::int32_t x = 0, y = 0;
    double value = 0.0;
};

struct ElementNode {
    Address address = 0;
    Word kind = 0;
    unsigned depth = 0;  // 0 for the root of the element list
    int parent = -1;     // index in GaugeModel::elements, or -1
    std::vector<FailureEntry> failures;
    // A version 700 needle's nonlinearity table, read at load; empty for a
    // needle without one.
    std::vector<NonlinearityPoint> nonlinearity;
};

struct MouseRecord {
    unsigned index = 0;  // position in the list, from 0
    Address address = 0;
    Word type = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    std::int32_t cursor = 0;
    Word help_id = 0;
    Word event_flags = 0;
    // Words 8 to 10 of a parent or child record (a child's handler takes its clicks).
    Word key_event = 0;
    Address handler = 0;
    Word handler_data = 0;
    // Words 8 to 10 of a tooltip record.
    Word argument_count = 0;
    Address tooltip_text = 0;  // format with inserts %1!s! to %9!s!
    Address arguments = 0;     // first tooltip argument record, or 0
    int parent = -1;    // index of the enclosing parent record, or -1
};

// Entries of a null-terminated array of 32-bit pointers, up to the first null.
std::vector<Address> read_pointer_list(Address list, const char* what);

// Records of a failure list, up to the first record whose key is 0.
std::vector<FailureEntry> read_failure_list(Address list);

// Longest nonlinearity table a needle may declare.
constexpr Word max_nonlinearity_entries = 4096;

// The `count` entries of the nonlinearity table at `table`. Throws HostError,
// naming `owner`, when the count is beyond max_nonlinearity_entries, when the
// table runs into memory that cannot be read, or when the values are not in
// increasing order (what a count larger than the table usually shows).
std::vector<NonlinearityPoint> read_nonlinearity_table(Address table, Word count, const std::string& owner,
                                                       const MemoryMap& memory);

// Records of a mouse rectangle list, up to the first record of type 0,
// with each record's enclosing parent.
std::vector<MouseRecord> read_mouse_list(Address list);

struct GaugeModel {
    Address header = 0;
    Word version = 0;
    std::string name;
    std::vector<ElementNode> elements;  // depth first: an element, then each of its next-element list's subtrees

    // Walks the gauge at `header`; throws HostError for a record the host
    // cannot walk, write or read as it must.
    static GaugeModel read(Address header);

    // The elements of the subtree under the element at `root`, depth first.
    std::vector<unsigned> subtree(Address root) const;
    int index_of(Address element) const;
};

}  // namespace host

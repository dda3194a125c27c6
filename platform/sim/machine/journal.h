// The machine's journal: one entry per call into the simulated layer, opened
// when the call starts (so the entries stand in the order the calls were
// made, an outer call before those it leads to) and completed with the
// result when it returns. It keeps the most recent `capacity` entries, so a
// run of any length takes bounded memory; older ones are counted as dropped.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/sim/machine/machine.h"

namespace winsim {

class Journal {
public:
    // The entry's sequence number, or 0 when recording is off.
    std::uint64_t open(JournalEntry entry);
    // Completes the entry; nothing when it was cleared meanwhile.
    void close(std::uint64_t sequence, std::string result, std::int64_t error);

    static constexpr std::size_t capacity = 10000;

    const std::deque<JournalEntry>& entries() const { return entries_; }
    // Entries left out because newer ones took their place.
    std::uint64_t dropped() const { return dropped_; }
    void clear() { entries_.clear(); }
    void set_recording(bool on) { recording_ = on; }
    bool recording() const { return recording_; }
    void reset();

private:
    std::deque<JournalEntry> entries_;
    std::uint64_t last_sequence_ = 0;
    std::uint64_t dropped_ = 0;
    bool recording_ = true;
};

}  // namespace winsim

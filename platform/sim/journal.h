// The machine's journal: one entry per call into the simulated layer, opened
// when the call starts (so the entries stand in the order the calls were
// made, an outer call before those it leads to) and completed with the
// result when it returns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/machine.h"

namespace winsim {

class Journal {
public:
    // The entry's sequence number, or 0 when recording is off.
    std::uint64_t open(JournalEntry entry);
    // Completes the entry; nothing when it was cleared meanwhile.
    void close(std::uint64_t sequence, std::string result, std::int64_t error);

    const std::vector<JournalEntry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }
    void set_recording(bool on) { recording_ = on; }
    bool recording() const { return recording_; }
    void reset();

private:
    std::vector<JournalEntry> entries_;
    std::uint64_t last_sequence_ = 0;
    bool recording_ = true;
};

}  // namespace winsim

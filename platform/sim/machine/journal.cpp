#include "platform/sim/machine/journal.h"

namespace winsim {

std::uint64_t Journal::open(JournalEntry entry) {
    if (!recording_) return 0;
    entry.sequence = ++last_sequence_;
    entry.returned = false;
    if (entries_.size() >= capacity) {
        entries_.pop_front();
        ++dropped_;
    }
    entries_.push_back(std::move(entry));
    return last_sequence_;
}

void Journal::close(std::uint64_t sequence, std::string result, std::int64_t error) {
    if (sequence == 0) return;
    // The entry is the last one or close to it: only the calls it made follow it.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->sequence == sequence) {
            it->result = std::move(result);
            it->error = error;
            it->returned = true;
            return;
        }
        if (it->sequence < sequence) return;
    }
}

void Journal::reset() {
    entries_.clear();
    last_sequence_ = 0;
    dropped_ = 0;
    recording_ = true;
}

}  // namespace winsim

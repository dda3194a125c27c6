#include "host/module_threads.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace host {
namespace {

// A few modules are loaded at a time; a slot holds a base or 0.
constexpr unsigned module_slots = 64;
std::atomic<std::uintptr_t> module_bases[module_slots] = {};

constexpr std::size_t fault_text_size = 512;
char fault_text[fault_text_size] = {};
// 0: none, 1: being written, 2: waiting to be taken.
std::atomic<int> fault_state{0};

}  // namespace

void note_gauge_module(std::uintptr_t base) {
    for (auto& slot : module_bases) {
        std::uintptr_t empty = 0;
        if (slot.compare_exchange_strong(empty, base)) return;
    }
}

void forget_gauge_module(std::uintptr_t base) {
    for (auto& slot : module_bases) {
        std::uintptr_t known = base;
        if (slot.compare_exchange_strong(known, 0)) return;
    }
}

bool is_gauge_module(std::uintptr_t base) {
    if (base == 0) return false;
    for (const auto& slot : module_bases)
        if (slot.load(std::memory_order_relaxed) == base) return true;
    return false;
}

void record_module_thread_fault(const char* text) {
    int none = 0;
    if (!fault_state.compare_exchange_strong(none, 1)) return;
    const std::size_t length = std::min(std::strlen(text), fault_text_size - 1);
    std::memcpy(fault_text, text, length);
    fault_text[length] = '\0';
    fault_state.store(2, std::memory_order_release);
}

std::optional<std::string> take_module_thread_fault() {
    if (fault_state.load(std::memory_order_acquire) != 2) return std::nullopt;
    std::string text = fault_text;
    fault_state.store(0, std::memory_order_release);
    return text;
}

}  // namespace host

// Buffers the host lends a module to write into (the text buffers of string
// elements), each in pages of its own, placed so that its last byte is the
// last byte before an inaccessible guard page. A module that writes past the
// end faults on its first byte too many, before anything of the host's is
// touched; the fault handler names the buffer with describe_address.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace host {

class GuardedBuffer {
public:
    GuardedBuffer() = default;
    // A zeroed buffer of `bytes` bytes (at least 1). `description` names it
    // in fault reports: "the text buffer of element 3 (string), which holds
    // 12 characters and the terminator". Throws std::bad_alloc when the pages
    // cannot be had.
    GuardedBuffer(std::size_t bytes, std::string description);
    ~GuardedBuffer();
    GuardedBuffer(GuardedBuffer&& other) noexcept;
    GuardedBuffer& operator=(GuardedBuffer&& other) noexcept;
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    explicit operator bool() const { return data_ != nullptr; }
    char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void release() noexcept;

    void* pages_ = nullptr;        // the whole mapping, guard page last
    std::size_t pages_bytes_ = 0;  // its length, guard page included
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

// For an address in the guard page of a live guarded buffer: where it lies,
// as "byte 20 past the end of <description>"; nothing for any other address.
// It takes a lock and allocates, so a fault handler calls it once it has left
// the faulting code (as the host's call guard does), not inside the signal
// handler itself.
std::optional<std::string> describe_address(const void* address);

}  // namespace host

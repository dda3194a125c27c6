/*
 * Places each buffer directly against an inaccessible page and keeps a process-wide list of those
 * pages, so that a faulting address can be traced to its buffer. The constructor maps the pages,
 * protects the last one and registers it; release takes the entry out and unmaps. The guard page's
 * first address, equal to data_ + size_, is the key between a buffer and its entry, which is why
 * moving a buffer leaves the list alone. A lock guards the list, as buffers may come and go on
 * several threads.
 */
#include "host/guarded_buffers.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include "platform/windows_api.h"
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace host {
namespace {

// The registry's lock: the C++ library of the Windows build has no
// std::mutex, so there it is a slim reader/writer lock.
#if defined(_WIN32)
class RegistryLock {
public:
    // The lower-case names lock and unlock are those std::lock_guard calls, so this class can
    // stand in for std::mutex.
    void lock() { AcquireSRWLockExclusive(&lock_); }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};
#else
using RegistryLock = std::mutex;
#endif

struct GuardPage {
    std::uintptr_t begin = 0, end = 0;  // the guard page; begin is one past the buffer's last byte
    std::string description;
};

// The guard pages of every live buffer, for the fault handler's question.
class GuardRegistry {
public:
    static GuardRegistry& instance() {
        static GuardRegistry* const registry = new GuardRegistry;  // outlives every buffer, even static ones
        return *registry;
    }
    void add(std::uintptr_t begin, std::uintptr_t end, std::string description) {
        std::lock_guard lock(mutex_);
        pages_.push_back({begin, end, std::move(description)});
    }
    // Live mappings do not overlap, so at most one entry has this begin; an address without an
    // entry changes nothing.
    void remove(std::uintptr_t begin) {
        std::lock_guard lock(mutex_);
        for (auto page = pages_.begin(); page != pages_.end(); ++page) {
            if (page->begin == begin) {
                pages_.erase(page);
                return;
            }
        }
    }
    std::optional<std::string> describe(std::uintptr_t address) {
        std::lock_guard lock(mutex_);
        // The first guard byte counts as byte 1: with begin at 0x5000, address 0x5013 is offset 19
        // and reads "byte 20 past the end".
        for (const GuardPage& page : pages_)
            if (address >= page.begin && address < page.end)
                return "byte " + std::to_string(address - page.begin + 1) + " past the end of " + page.description;
        return std::nullopt;
    }

private:
    RegistryLock mutex_;
    std::vector<GuardPage> pages_;
};

std::size_t page_size() {
#if defined(_WIN32)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

}  // namespace

GuardedBuffer::GuardedBuffer(std::size_t bytes, std::string description) {
    // Even an empty request gets one byte, so data() points at usable memory and not at the guard
    // page.
    if (bytes == 0) bytes = 1;
    const std::size_t page = page_size();
    // Rounds up to whole pages: with pages of 4096 bytes, 13 bytes take one page and 5000 take
    // two. The guard page is added on top.
    const std::size_t data_pages = (bytes + page - 1) / page;
    if (data_pages > (SIZE_MAX / page) - 1) throw std::bad_alloc();
    pages_bytes_ = (data_pages + 1) * page;
#if defined(_WIN32)
    pages_ = VirtualAlloc(nullptr, pages_bytes_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (pages_ == nullptr) throw std::bad_alloc();
    DWORD previous = 0;
    if (!VirtualProtect(static_cast<char*>(pages_) + data_pages * page, page, PAGE_NOACCESS, &previous)) {
        VirtualFree(pages_, 0, MEM_RELEASE);
        throw std::bad_alloc();
    }
#else
    pages_ = mmap(nullptr, pages_bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages_ == MAP_FAILED) {
        pages_ = nullptr;
        throw std::bad_alloc();
    }
    if (mprotect(static_cast<char*>(pages_) + data_pages * page, page, PROT_NONE) != 0) {
        munmap(pages_, pages_bytes_);
        throw std::bad_alloc();
    }
#endif
    char* guard = static_cast<char*>(pages_) + data_pages * page;
    // Counting back from the guard puts the last byte right before it: 13 bytes in a 4096-byte
    // page start at offset 4083. The start therefore has no alignment beyond that of char.
    data_ = guard - bytes;  // fresh pages are zeroed
    size_ = bytes;
    try {
        GuardRegistry::instance().add(reinterpret_cast<std::uintptr_t>(guard),
                                      reinterpret_cast<std::uintptr_t>(guard) + page, std::move(description));
    } catch (...) {
        // A null data_ tells release that no entry was registered, so it just gives the pages
        // back.
        data_ = nullptr;
        release();
        throw;
    }
}

GuardedBuffer::~GuardedBuffer() { release(); }

GuardedBuffer::GuardedBuffer(GuardedBuffer&& other) noexcept
    : pages_(std::exchange(other.pages_, nullptr)), pages_bytes_(std::exchange(other.pages_bytes_, 0)),
      data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

GuardedBuffer& GuardedBuffer::operator=(GuardedBuffer&& other) noexcept {
    // Without this test, a self-move would free the very pages it is about to take over.
    if (this != &other) {
        release();
        pages_ = std::exchange(other.pages_, nullptr);
        pages_bytes_ = std::exchange(other.pages_bytes_, 0);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void GuardedBuffer::release() noexcept {
    if (pages_ == nullptr) return;
    // The entry goes before the pages do. Once unmapped, the address could be given to a new
    // buffer on another thread, and removing by address might then take out that buffer's entry.
    if (data_ != nullptr) GuardRegistry::instance().remove(reinterpret_cast<std::uintptr_t>(data_ + size_));
#if defined(_WIN32)
    VirtualFree(pages_, 0, MEM_RELEASE);
#else
    munmap(pages_, pages_bytes_);
#endif
    // Clearing the fields makes a repeated call return at once.
    pages_ = nullptr;
    pages_bytes_ = 0;
    data_ = nullptr;
    size_ = 0;
}

std::optional<std::string> describe_address(const void* address) {
    return GuardRegistry::instance().describe(reinterpret_cast<std::uintptr_t>(address));
}

}  // namespace host

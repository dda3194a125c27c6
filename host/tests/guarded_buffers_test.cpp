// Guarded buffers: every byte of the buffer is the module's to write, the
// first byte past its end lies in a page that faults, and the fault address
// is named for the report.
#include <gtest/gtest.h>

#include <setjmp.h>
#include <signal.h>

#include <cstring>

#include "host/abi.h"
#include "host/guarded_buffers.h"
#include "host/module_memory.h"

namespace host {
namespace {

const char* const description = "the text buffer of element 3 (string), which holds 12 characters and the terminator";

TEST(GuardedBuffer, IsZeroedWritableAndEndsAtAnInaccessiblePage) {
    for (std::size_t size : {std::size_t{1}, std::size_t{13}, std::size_t{4096}, std::size_t{4097}}) {
        GuardedBuffer buffer(size, description);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer.size(), size);
        for (std::size_t n = 0; n < size; ++n) ASSERT_EQ(buffer.data()[n], 0) << "byte " << n << " of " << size;
        std::memset(buffer.data(), 'x', size);
        const MemoryMap memory = MemoryMap::of_process();
        EXPECT_EQ(memory.access(address_of(buffer.data()), size), MemoryAccess::read_write) << size;
        EXPECT_EQ(memory.access(address_of(buffer.data() + size), 1), MemoryAccess::none) << size;
    }
}

TEST(GuardedBuffer, NamesAddressesInItsGuardPageOnlyWhileItLives) {
    const void* past_end = nullptr;
    {
        GuardedBuffer buffer(13, description);
        past_end = buffer.data() + 13;
        EXPECT_EQ(describe_address(past_end), std::string("byte 1 past the end of ") + description);
        EXPECT_EQ(describe_address(buffer.data() + 32), std::string("byte 20 past the end of ") + description);
        EXPECT_FALSE(describe_address(buffer.data() + 12)) << "the last byte of the buffer is not past its end";
        EXPECT_FALSE(describe_address(&buffer));

        // A moved buffer keeps its guard and its name; the empty one has neither.
        GuardedBuffer moved = std::move(buffer);
        EXPECT_FALSE(buffer);
        EXPECT_EQ(describe_address(past_end), std::string("byte 1 past the end of ") + description);
    }
    EXPECT_FALSE(describe_address(past_end));
}

sigjmp_buf fault_jump;
void* volatile fault_address = nullptr;

void on_fault(int, siginfo_t* info, void*) {
    fault_address = info->si_addr;
    siglongjmp(fault_jump, 1);
}

TEST(GuardedBuffer, AWritePastTheEndFaultsAtTheFirstByteTooMany) {
    GuardedBuffer buffer(13, description);
    struct sigaction action = {}, old_segv = {}, old_bus = {};
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGSEGV, &action, &old_segv), 0);
    ASSERT_EQ(sigaction(SIGBUS, &action, &old_bus), 0);
    volatile char* bytes = buffer.data();
    volatile std::size_t written = 0;
    if (sigsetjmp(fault_jump, 1) == 0) {
        // An overrun of 20 bytes, as a careless string callback writes it.
        for (std::size_t n = 0; n < 13 + 20; ++n) {
            bytes[n] = 'x';
            written = n + 1;
        }
    }
    sigaction(SIGSEGV, &old_segv, nullptr);
    sigaction(SIGBUS, &old_bus, nullptr);
    EXPECT_EQ(written, 13u) << "every byte of the buffer is writable, the first past it is not";
    EXPECT_EQ(fault_address, buffer.data() + 13);
    EXPECT_EQ(describe_address(fault_address), std::string("byte 1 past the end of ") + description);
}

}  // namespace
}  // namespace host

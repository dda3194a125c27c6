// A program with the host's fault trap that faults in its own code, outside
// any module call, as a bug of the host would: the Windows build's test runs
// it under Wine, where it must end at once, naming the fault after what it
// printed, and start no debugger. Its argument chooses the fault: "null" (a
// write through a null pointer) or "stack" (endless recursion).
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/fault_trap.h"

namespace {

volatile std::uintptr_t no_address = 0;
volatile bool deeper = true;

__attribute__((noinline)) int descend(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    return deeper ? descend(depth + 1) + frame[0] : frame[0];
}

}  // namespace

int main(int argc, char** argv) {
    host::ensure_fault_trap();
    std::printf("printed before the fault\n");
    const std::string fault = argc > 1 ? argv[1] : "null";
    if (fault == "stack") return descend(0);
    *reinterpret_cast<volatile int*>(no_address) = 1;
    return 0;
}

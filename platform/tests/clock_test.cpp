// The machine clock: GetTickCount and timeGetTime read simulated time only.
#include "platform/sim/machine/machine.h"
#include "platform/tests/machine_fixture.h"
#include "platform/windows_api.h"

namespace winsim::testing {
namespace {

using Clock = MachineTest;

TEST_F(Clock, TickCountsFollowTheSimulatedClockInMillisecondsAndWrap) {
    constexpr std::uint64_t ms = 1'000'000;
    struct Case {
        std::uint64_t set_ns;
        DWORD ticks;
    } cases[] = {
        {0, 0},
        {999'999, 0},
        {ms, 1},
        {55'555'555, 55},
        {123'456'789 * ms, 123'456'789},
        {0xFFFFFFFFull * ms, 0xFFFFFFFFu},
        {(0x100000000ull + 7) * ms, 7},  // 32 bits wrap after 49.7 days
        {5 * ms, 7},                     // the clock never goes back
    };
    EXPECT_EQ(GetTickCount(), 0u) << "a reset machine starts at 0, whatever the wall clock says";
    EXPECT_EQ(timeGetTime(), 0u);
    for (const Case& c : cases) {
        machine().set_clock_ns(c.set_ns);
        EXPECT_EQ(GetTickCount(), c.ticks) << c.set_ns;
        EXPECT_EQ(timeGetTime(), c.ticks) << c.set_ns;
    }
    EXPECT_EQ(machine().journal().back().clock_ns, (0x100000000ull + 7) * ms) << "entries carry the time of the call";
    machine().reset();
    EXPECT_EQ(GetTickCount(), 0u);
    EXPECT_EQ(machine().clock_ns(), 0u);
}

}  // namespace
}  // namespace winsim::testing

// What the host checks of a module's records when it loads a gauge: that it
// can write every record it must write, and read every entry of every table
// whose length the module declares; and that it writes nothing into a table.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>

#include "host/gauge_model.h"
#include "host/gauge_module.h"
#include "host/hex_text.h"
#include "host/host_error.h"
#include "host/layout.h"
#include "host/module_memory.h"
#include "host/panel.h"
#include "host/words.h"

namespace host {
namespace {

// The record_fault gauges are test gauges.
std::string module_path(const std::string& name) { return std::string(TEST_GAUGE_DIR) + "/" + name + ".so"; }

const int read_only_number = 7;

// The map that asks the kernel, and the map read in one piece (what a
// kernel without the query gets), tell the same.
TEST(MemoryMap, TellsWritableReadOnlyAndUnmappedMemory) {
    int on_stack = 0;
    auto on_heap = std::make_unique<int[]>(64);
    const struct {
        const char* name;
        MemoryMap memory;
    } maps[] = {{"of_process", MemoryMap::of_process()}, {"read_whole", MemoryMap::read_whole()}};
    for (const auto& [name, memory] : maps) {
        SCOPED_TRACE(name);
        EXPECT_EQ(memory.access(address_of(&on_stack), sizeof on_stack), MemoryAccess::read_write);
        EXPECT_EQ(memory.access(address_of(on_heap.get()), 64 * sizeof(int)), MemoryAccess::read_write);
        EXPECT_EQ(memory.access(address_of(&read_only_number), sizeof read_only_number), MemoryAccess::read);
        EXPECT_EQ(memory.access(16, 4), MemoryAccess::none);
        EXPECT_EQ(memory.access(0xFFFFFFF0u, 64), MemoryAccess::none) << "a range past the top of the address space";
        EXPECT_EQ(memory.access(16, 0), MemoryAccess::read_write) << "an empty range asks nothing";
    }
}

TEST(RecordChecks, RefuseAtLoadWhatTheHostCannotWriteOrRead) {
    struct Case {
        const char* fault;
        const char* message;
    } cases[] = {
        {"const_string", "element 2 (string) at 0x"},
        {"const_string", "lies in read-only memory, but the host writes the host words of its record"},
        {"long_count", "element 3 (needle): nonlinearity entry 4 has value 0, less than entry 3's 20"},
        {"huge_count", "element 3 (needle) declares 100000 nonlinearity entries; a table holds at most 4096"},
        {"unreadable_table", "its nonlinearity table of 3 entries at 0x00000010 runs into memory that cannot be read"},
    };
    for (const Case& c : cases) {
        GaugeModule module(module_path(std::string("record_fault_") + c.fault));
        try {
            GaugeModel::read(module.gauge_header());
            ADD_FAILURE() << c.fault << " was accepted";
        } catch (const HostError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.fault << ": " << error.what();
        }
    }
    // The same source without a fault loads.
    GaugeModule healthy(module_path("record_fault_none"));
    EXPECT_EQ(GaugeModel::read(healthy.gauge_header()).elements.size(), 3u);
}

// The module's ImportTable made read-only after its first load: the same
// module loaded again (the same mapping) is refused before the host writes.
TEST(RecordChecks, RefusesAnImportTableInReadOnlyMemory) {
    GaugeModule first(module_path("record_fault_none"));
    const auto page_size = static_cast<Address>(sysconf(_SC_PAGESIZE));
    void* page = pointer_to<void>(first.import_table() & ~(page_size - 1));
    ASSERT_EQ(mprotect(page, page_size, PROT_READ), 0);
    try {
        GaugeModule second(module_path("record_fault_none"));
        ADD_FAILURE() << "a read-only ImportTable was accepted";
    } catch (const HostError& error) {
        EXPECT_NE(std::string(error.what())
                      .find("ImportTable at " + hex_address(first.import_table()) +
                            " lies in read-only memory, but the host writes the address of its service table into "
                            "word 1"),
                  std::string::npos)
            << error.what();
    }
    ASSERT_EQ(mprotect(page, page_size, PROT_READ | PROT_WRITE), 0);
}

TEST(RecordChecks, TheNeedleFollowsItsTableButTheHostWritesNothingIntoIt) {
    Panel panel(module_path("record_fault_none"));
    const Words needle(panel.model().elements.at(2).address);
    const Words table(needle.word(layout::needle::nonlinearity));
    const Word count = needle.word(layout::needle::nonlinearity_count);
    ASSERT_EQ(count, 3u);
    struct Step {
        double value, angle;
    } steps[] = {{0, 0}, {5, 45}, {10, 90}, {15, 135}, {20, 180}, {-5, 0}, {99, 180}, {NAN, 0}};
    for (const Step& step : steps) {
        panel.set_variable(501, step.value);
        panel.update();
        EXPECT_TRUE(panel.take_faults().empty());
        const std::optional<double> angle = panel.state().elements.at(2).needle_angle;
        ASSERT_TRUE(angle) << step.value;
        EXPECT_NEAR(*angle, step.angle, 1e-9) << step.value;
    }
    // The angle words of the module's entries, and the two zeroed entries
    // after the table, stay as the module declared them.
    for (Word n = 0; n < count + 2; ++n) {
        const Words entry = table.offset(layout::nonlinearity::words * n);
        EXPECT_EQ(entry.double_at(layout::nonlinearity::angle), 0.0) << "entry " << n + 1;
    }
}

}  // namespace
}  // namespace host

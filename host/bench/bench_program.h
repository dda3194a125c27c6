// The frame of the Google Benchmark programs: panel-bench (the host's cases,
// host/bench) and the modules' own (radio-bench, radio/bench). A program
// makes its cases for a folder of gauge modules and hands them to bench_main:
//
//   PROGRAM [--modules DIR] [--benchmark_...]   run the benchmarks
//   PROGRAM [--modules DIR] --list              print the cases
//   PROGRAM [--modules DIR] --count CASE N      run N iterations of one case
//                                               without the framework
//
// --count is for counting instructions (scripts/bench-instructions.sh): each
// iteration runs inside panel_bench_iteration, the one function callgrind is
// told to count, so the set-up and what an iteration leaves to clear
// (a panel to unload) are not counted.
//
// Update and frame cases report items_per_second; an update/host case also
// reports host_over_direct, its time per update over the direct case's, when
// the direct case of its gauge ran before it in the same run (the order they
// are registered in).
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host::bench {

// One case set up: iteration() is what is measured; after_iteration(),
// when the case has one, clears what an iteration leaves and is not.
class CaseRun {
public:
    virtual ~CaseRun() = default;
    virtual void iteration() = 0;
    virtual bool has_after_iteration() const { return false; }
    virtual void after_iteration() {}
    // What went wrong during the iterations (faults of the gauge), or empty.
    virtual std::string problems() { return {}; }
};

enum class Kind { host_update, direct_update, frame, other };

struct Case {
    std::string name;
    std::string gauge;  // the module, for the update cases
    Kind kind = Kind::other;
    benchmark::TimeUnit unit = benchmark::kMicrosecond;
    std::function<std::unique_ptr<CaseRun>()> make;
};

// The cases for the gauge modules found in a folder.
using CaseMaker = std::function<std::vector<Case>(const std::filesystem::path& modules)>;

// The whole program named `program`: its options as above, the modules'
// folder `default_modules` unless --modules gives one. Returns its exit status.
int bench_main(const char* program, const std::filesystem::path& default_modules, const CaseMaker& make_cases,
               int argc, char** argv);

}  // namespace host::bench

// The one function whose instructions scripts/bench-instructions.sh counts.
extern "C" void panel_bench_iteration(void* run);

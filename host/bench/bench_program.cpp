#include "host/bench/bench_program.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>

namespace host::bench {
namespace {

// Nanoseconds a direct update took, by gauge, for the host case's ratio.
std::map<std::string, double>& direct_update_ns() {
    static std::map<std::string, double> times;
    return times;
}

void run_benchmark(benchmark::State& state, const Case& c) {
    std::unique_ptr<CaseRun> run;
    try {
        run = c.make();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    const bool after = run->has_after_iteration();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        run->iteration();
        if (after) {
            state.PauseTiming();
            run->after_iteration();
            state.ResumeTiming();
        }
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    if (const std::string problems = run->problems(); !problems.empty()) {
        state.SkipWithError(problems.c_str());
        return;
    }
    if (c.kind != Kind::other) state.SetItemsProcessed(state.iterations());
    if (c.kind == Kind::direct_update) direct_update_ns()[c.gauge] = ns;
    if (c.kind == Kind::host_update) {
        const auto direct = direct_update_ns().find(c.gauge);
        if (direct != direct_update_ns().end() && direct->second > 0)
            state.counters["host_over_direct"] = ns / direct->second;
    }
}

int count_iterations(const char* program, const std::vector<Case>& cases, const std::string& name,
                     const char* count_text) {
    char* end = nullptr;
    const unsigned long count = std::strtoul(count_text, &end, 10);
    if (*count_text == '\0' || *end != '\0' || count > 100000000) {
        std::fprintf(stderr, "%s: --count takes a case and a number of iterations\n", program);
        return 2;
    }
    for (const Case& c : cases) {
        if (c.name != name) continue;
        try {
            std::unique_ptr<CaseRun> run = c.make();
            for (unsigned long n = 0; n < count; ++n) {
                panel_bench_iteration(run.get());
                if (run->has_after_iteration()) run->after_iteration();
            }
            if (const std::string problems = run->problems(); !problems.empty()) {
                std::fprintf(stderr, "%s: %s: %s\n", program, name.c_str(), problems.c_str());
                return 1;
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s: %s\n", program, name.c_str(), error.what());
            return 1;
        }
        std::printf("%s: %lu iterations\n", name.c_str(), count);
        return 0;
    }
    std::fprintf(stderr, "%s: no case %s (--list lists them)\n", program, name.c_str());
    return 2;
}

}  // namespace

int bench_main(const char* program, const std::filesystem::path& default_modules, const CaseMaker& make_cases,
               int argc, char** argv) {
    std::filesystem::path modules = default_modules;
    std::vector<char*> rest{argv[0]};
    for (int n = 1; n < argc; ++n) {
        const std::string argument = argv[n];
        if (argument == "--modules" && n + 1 < argc) {
            modules = argv[++n];
        } else if (argument == "--help" || argument == "-h") {
            std::printf("usage: %s [--modules DIR] [--benchmark_filter=REGEX] [--benchmark_min_time=SECONDS] ...\n"
                        "       %s [--modules DIR] --list\n"
                        "       %s [--modules DIR] --count CASE N\n",
                        program, program, program);
            return 0;
        } else {
            rest.push_back(argv[n]);
        }
    }
    const std::vector<Case> cases = make_cases(modules);
    if (cases.empty()) {
        std::fprintf(stderr, "%s: no gauge modules in %s\n", program, modules.c_str());
        return 2;
    }
    if (rest.size() >= 2 && std::strcmp(rest[1], "--list") == 0) {
        for (const Case& c : cases) std::printf("%s\n", c.name.c_str());
        return 0;
    }
    if (rest.size() >= 2 && std::strcmp(rest[1], "--count") == 0) {
        if (rest.size() != 4) {
            std::fprintf(stderr, "%s: --count takes a case and a number of iterations\n", program);
            return 2;
        }
        return count_iterations(program, cases, rest[2], rest[3]);
    }

    int rest_count = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data())) return 2;
    for (const Case& c : cases)
        benchmark::RegisterBenchmark(c.name.c_str(), [&c](benchmark::State& state) { run_benchmark(state, c); })
            ->Unit(c.unit);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace host::bench

extern "C" __attribute__((noipa)) void panel_bench_iteration(void* run) {
    static_cast<host::bench::CaseRun*>(run)->iteration();
}

// memory-bench: whether a gauge's memory stays flat however long it runs.
// For every module it loads the gauge and runs updates with its simulation
// variables moving, reading the process's resident memory after 10,000
// updates and again at the end (1,000,000 by default). Prints both and the
// growth per update; exits 1 when memory grew by more than a megabyte.
//
//   memory-bench [-n UPDATES] [-m MODULE_DIR] [MODULE...]
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host/panel.h"

namespace {

// Resident memory now, in kilobytes (Linux: /proc/self/statm).
long resident_kilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

struct Result {
    std::string gauge;
    long early_kb = 0, late_kb = 0;
    unsigned updates = 0;
};

Result measure(const std::string& path, unsigned updates) {
    host::Panel panel(path);
    panel.start();
    std::set<std::int32_t> tokens;
    for (const host::ElementState& element : panel.state().elements)
        for (const host::SourceState& source : element.sources)
            if (source.token != 0) tokens.insert(source.token);
    Result result;
    result.gauge = panel.model().name;
    result.updates = updates;
    for (unsigned n = 1; n <= updates; ++n) {
        for (std::int32_t token : tokens) panel.set_variable(token, (n % 720) * 0.5);
        panel.update();
        if (n == 10000) result.early_kb = resident_kilobytes();
    }
    result.late_kb = resident_kilobytes();
    if (!panel.take_faults().empty()) std::fprintf(stderr, "memory-bench: %s faulted\n", result.gauge.c_str());
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned updates = 1000000;
    std::string folder = GAUGE_MODULE_DIR;
    std::vector<std::string> modules;
    for (int n = 1; n < argc; ++n) {
        const std::string argument = argv[n];
        if ((argument == "-n" || argument == "-m") && n + 1 < argc) {
            if (argument == "-n") updates = static_cast<unsigned>(std::strtoul(argv[++n], nullptr, 10));
            else folder = argv[++n];
        } else {
            modules.push_back(argument);
        }
    }
    if (updates < 10000) updates = 10000;
    if (modules.empty())
        for (const char* name : {"ZOLV_WIND_GAUGE", "wayfix", "radio"})
            if (std::filesystem::exists(folder + "/" + name + ".so")) modules.push_back(name);
    int status = 0;
    std::printf("%-18s %12s %14s %14s %16s\n", "gauge", "updates", "at 10000 (KB)", "at end (KB)", "growth (B/update)");
    for (const std::string& module : modules) {
        const std::string path = module.find('/') != std::string::npos ? module : folder + "/" + module + ".so";
        try {
            const Result result = measure(path, updates);
            const double growth = (result.late_kb - result.early_kb) * 1024.0 / (result.updates - 10000 + 1);
            std::printf("%-18s %12u %14ld %14ld %16.3f\n", result.gauge.c_str(), result.updates, result.early_kb,
                        result.late_kb, growth);
            if (result.late_kb - result.early_kb > 1024) status = 1;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "memory-bench: %s: %s\n", path.c_str(), error.what());
            status = 2;
        }
    }
    return status;
}

// panel-host: drives a gauge module without the simulator, from scripts.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/call_watchdog.h"
#include "host/fault_trap.h"
#include "host/host_error.h"
#include "host/panel_window_run.h"
#include "host/render/picture_series.h"
#include "host/script/junit_report.h"
#include "host/script/script_runner.h"
#include "host/simulation_variable_table.h"
#if defined(PANEL_HOST_SERVE)
#include "host/serve/serve_command.h"
#endif

namespace {

void usage(std::ostream& out) {
    out << "usage: panel-host [--module-path DIR]... [--rate N] [--pictures DIR] [--junit FILE]\n"
           "                  [--call-limit SECONDS] [-e COMMANDS]... [SCRIPT|-]...\n"
           "       panel-host --panel FILE [--module-path DIR]... [--rate N] [--updates N]\n"
           "                  [--click [WindowNN:]X,Y[,right]]... [--window-picture FILE]\n"
           "       panel-host serve [--port N] [--module-path DIR]... [--rate N]   (Linux build: the\n"
           "                  live bench in the browser; panel-host serve --help)\n"
           "Runs panel scripts against gauge modules. Each script (or -e text, whose\n"
           "commands may be separated by ';') drives one gauge of its own.\n"
           "  -m, --module-path DIR  folder where `load` looks for modules (repeatable)\n"
           "  -r, --rate N           updates per simulated second (default 18)\n"
           "  -e, --execute TEXT     run the commands in TEXT\n"
           "  -p, --pictures DIR     write the gauge as a PNG at every brief state line (show\n"
           "                         brief, trace on) to DIR/<gauge>-<NNNN>.png, numbered per\n"
           "                         gauge from 0001 over all scripts, and at the end\n"
           "                         DIR/<gauge>-contact-sheet.png with all of a gauge's\n"
           "                         pictures in order (Linux build only)\n"
           "  -j, --junit FILE       write every script's checks to FILE as JUnit XML\n"
           "      --call-limit SECONDS  the longest a module call may run: one that runs\n"
           "                         longer is a hang, reported with the call and the script\n"
           "                         line, and panel-host stops at once with status 2\n"
           "                         (default 10; 0 sets no limit)\n"
           "      --panel FILE       load every gauge a panel configuration file (an aircraft's\n"
           "                         panel.cfg: [WindowNN] sections, gaugeNN=module!gauge, x, y[, w[, h]])\n"
           "                         names, from the module path, print where each lies, run\n"
           "                         them together; no script runs then\n"
           "      --updates N        with --panel: updates of every gauge after the load (default 1)\n"
           "      --click [WindowNN:]X,Y[,right]  with --panel: a click at a window point (of the\n"
           "                         first window unless named), passed to the gauge there;\n"
           "                         one update of the window follows (repeatable)\n"
           "      --window-picture FILE  with --panel: each window as one PNG picture at the end\n"
           "                         (FILE-WindowNN.png for several windows; Linux build only)\n"
           "      --commands-markdown print the script commands as a Markdown table\n"
           "      --variables-markdown print the simulation variables each gauge reads as a\n"
           "                         Markdown table\n"
           "  -h, --help             show this help and the script commands\n"
           "Exit status: 0 all checks passed, 1 a check failed, 2 an error stopped a script,\n"
           "77 a script was skipped (it needs what this build lacks) and none failed.\n\n";
}

struct Job {
    std::string name;
    std::string text;
};

// -e text: commands separated by ';' outside double quotes.
std::string commands_of(std::string text) {
    bool quoted = false;
    for (std::size_t n = 0; n < text.size(); ++n) {
        if (text[n] == '\\' && quoted && n + 1 < text.size()) ++n;
        else if (text[n] == '"') quoted = !quoted;
        else if (text[n] == ';' && !quoted) text[n] = '\n';
    }
    return text;
}

// Why a script file cannot be run, or nothing: a folder, or (in the Windows
// build) a device name such as NUL, AUX or COM1, which opens a device
// rather than a file.
std::string script_file_problem(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return "it is a folder";
#if defined(_WIN32)
    std::string stem = std::filesystem::path(path).filename().string();
    stem = stem.substr(0, stem.find('.'));
    for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (!stem.empty() && (stem.back() == ' ')) stem.pop_back();
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    bool device = false;
    for (const char* name : devices) device = device || stem == name;
    if (stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && stem[3] >= '1' && stem[3] <= '9')
        device = true;
    if (device) return "\"" + stem + "\" is a device name on Windows, not a file";
#endif
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // From the start, so that even a fault of the host itself is reported
    // (and, under Wine, no debugger starts).
    host::ensure_fault_trap();
    if (argc > 1 && std::strcmp(argv[1], "serve") == 0) {
#if defined(PANEL_HOST_SERVE)
        return host::serve::serve_command(argc - 1, argv + 1);
#else
        std::cerr << "panel-host: serve is part of the Linux build only\n";
        return 2;
#endif
    }
    host::ScriptOptions options;
    std::vector<Job> jobs;
    std::string pictures_folder;
    std::string junit_file;
    host::PanelRunOptions panel_run;
    for (int n = 1; n < argc; ++n) {
        const std::string argument = argv[n];
        auto value = [&]() -> std::string {
            if (n + 1 >= argc) {
                std::cerr << "panel-host: " << argument << " needs a value\n";
                std::exit(2);
            }
            return argv[++n];
        };
        if (argument == "-h" || argument == "--help") {
            usage(std::cout);
            std::cout << host::script::script_help();
            return 0;
        } else if (argument == "--commands-markdown") {
            std::cout << host::script::script_commands().markdown();
            return 0;
        } else if (argument == "--variables-markdown") {
            std::cout << host::simulation_variable_table().markdown();
            return 0;
        } else if (argument == "-j" || argument == "--junit") {
            junit_file = value();
        } else if (argument == "-m" || argument == "--module-path") {
            options.module_path.push_back(value());
        } else if (argument == "-r" || argument == "--rate") {
            const std::string rate = value();
            char* end = nullptr;
            const long parsed = std::strtol(rate.c_str(), &end, 10);
            if (end == rate.c_str() || *end != '\0' || parsed < 1 || parsed > 1000) {
                std::cerr << "panel-host: --rate takes a whole number from 1 to 1000\n";
                return 2;
            }
            options.updates_per_second = static_cast<unsigned>(parsed);
        } else if (argument == "--call-limit") {
            const std::string limit = value();
            char* end = nullptr;
            const double seconds = std::strtod(limit.c_str(), &end);
            if (end == limit.c_str() || *end != '\0' || !(seconds >= 0 && seconds <= 86400)) {
                std::cerr << "panel-host: --call-limit takes seconds from 0 (no limit) to 86400\n";
                return 2;
            }
            host::CallWatchdog::instance().set_limit(seconds);
        } else if (argument == "--panel") {
            panel_run.file = value();
        } else if (argument == "--updates") {
            const std::string count = value();
            char* end = nullptr;
            const long parsed = std::strtol(count.c_str(), &end, 10);
            if (end == count.c_str() || *end != '\0' || parsed < 0 || parsed > 100000) {
                std::cerr << "panel-host: --updates takes a whole number from 0 to 100000\n";
                return 2;
            }
            panel_run.updates = static_cast<unsigned>(parsed);
        } else if (argument == "--click") {
            try {
                panel_run.clicks.push_back(host::parse_window_click(value()));
            } catch (const host::HostError& error) {
                std::cerr << "panel-host: " << error.what() << "\n";
                return 2;
            }
        } else if (argument == "--window-picture") {
            panel_run.picture = value();
        } else if (argument == "-p" || argument == "--pictures") {
            pictures_folder = value();
        } else if (argument == "-e" || argument == "--execute") {
            jobs.push_back({"-e", commands_of(value())});
        } else if (argument == "-") {
            std::ostringstream text;
            // Closed or empty input reads as no text, which the runner
            // refuses as a script with no commands.
            text << std::cin.rdbuf();
            if (std::cin.bad()) {
                std::cerr << "panel-host: cannot read the script from standard input\n";
                return 2;
            }
            jobs.push_back({"<stdin>", text.str()});
        } else if (argument.size() > 1 && argument[0] == '-') {
            std::cerr << "panel-host: unknown option " << argument << "\n";
            usage(std::cerr);
            return 2;
        } else {
            if (const std::string problem = script_file_problem(argument); !problem.empty()) {
                std::cerr << "panel-host: cannot read script " << argument << ": " << problem << "\n";
                return 2;
            }
            std::ifstream file(argument, std::ios::binary);
            if (!file) {
                std::cerr << "panel-host: cannot read script " << argument << ": " << std::strerror(errno) << "\n";
                return 2;
            }
            std::ostringstream text;
            text << file.rdbuf();
            jobs.push_back({argument, text.str()});
        }
    }
    if (!panel_run.file.empty()) {
        if (!jobs.empty()) {
            std::cerr << "panel-host: --panel runs a panel configuration, not scripts\n";
            return 2;
        }
        panel_run.module_path = options.module_path;
        panel_run.updates_per_second = options.updates_per_second;
        return host::run_panel_file(panel_run, std::cout, std::cerr);
    }
    if (jobs.empty()) {
        usage(std::cerr);
        return 2;
    }

    std::unique_ptr<host::render::PictureSeries> pictures;
    if (!pictures_folder.empty()) {
        try {
            pictures = std::make_unique<host::render::PictureSeries>(pictures_folder);
        } catch (const host::HostError& error) {
            std::cerr << "panel-host: " << error.what() << "\n";
            return 2;
        }
    }
    bool pictures_failed = false;

    int status = 0;
    bool any_skipped = false;
    std::vector<host::script::ScriptReport> reports;
    for (const Job& job : jobs) {
        host::ScriptOutcome outcome;
        const auto began = std::chrono::steady_clock::now();
        {
            host::ScriptOptions script_options = options;
            if (pictures) {
                script_options.on_brief_line = [&](const host::Panel& panel) {
                    try {
                        pictures->capture(panel);
                    } catch (const std::exception& error) {
                        std::cerr << "panel-host: " << error.what() << "\n";
                        pictures_failed = true;
                    }
                };
                script_options.on_panel_end = [&](const host::Panel& panel) { pictures->release(panel); };
            }
            host::ScriptRunner runner(std::cout, std::cerr, script_options);
            outcome = runner.run(job.text, job.name);
        }
        std::cout.flush();
        if (outcome.passed + outcome.failed > 0)
            std::cout << job.name << ": " << outcome.passed << " passed, " << outcome.failed << " failed\n";
        if (outcome.error) status = 2;
        else if (outcome.failed > 0 && status == 0) status = 1;
        if (outcome.skipped) any_skipped = true;
        reports.push_back({job.name, std::move(outcome),
                           std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count()});
    }
    if (!junit_file.empty()) {
        try {
            host::script::write_junit(junit_file, reports);
        } catch (const std::exception& error) {
            std::cerr << "panel-host: " << error.what() << "\n";
            status = 2;
        }
    }
    if (pictures) {
        try {
            const std::vector<std::string> sheets = pictures->finish();
            std::cout << "panel-host: " << pictures->pictures() << " pictures and " << sheets.size()
                      << " contact sheets in " << pictures_folder << "\n";
        } catch (const std::exception& error) {
            std::cerr << "panel-host: " << error.what() << "\n";
            pictures_failed = true;
        }
        if (pictures_failed) status = 2;
    }
    // CTest reads 77 as skipped: a script that needs the simulated machine,
    // run by the Windows build.
    if (status == 0 && any_skipped) status = 77;
    return status;
}

#include "host/serve/serve_command.h"

#include <unistd.h>
#include <signal.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "host/call_watchdog.h"
#include "host/host_error.h"
#include "host/panel_config.h"
#include "host/panel_window.h"
#include "host/serve/bench_folder.h"
#include "host/serve/bench_server.h"
#include "host/serve/embedded_files.h"
#include "host/serve/json.h"
#include "host/script/simulated_commands.h"

namespace fs = std::filesystem;

namespace host::serve {
namespace {

int stop_pipe[2] = {-1, -1};  // written by the signal handler

constexpr const char* bench_devices = "cd-drive empty; mixer volume";

void usage(std::ostream& out) {
    out << "usage: panel-host serve [--port N] [--module-path DIR]... [--rate N] [--call-limit SECONDS]\n"
           "                        [--panel FILE] [--host-only-test-hooks]\n"
           "Serves the live gauge bench on http://127.0.0.1:PORT/: the three gauges drawn as the\n"
           "simulator shows them, their buttons, tooltips and sounds, the simulation variables,\n"
           "the scenarios and the radio's devices. Ctrl-C ends it.\n"
           "  --port N            the port (default 0: a free one, printed when listening)\n"
           "  -m, --module-path DIR  where the gauge modules are (repeatable; default the build's)\n"
           "  -r, --rate N        panel updates a second (default 18)\n"
           "  --panel FILE        also show the first window of a panel configuration (panel.cfg)\n"
           "                      as one picture, its gauges run apart from the bench's own\n"
           "  --call-limit SECONDS  the longest a module call may run (default 10; 0: no limit);\n"
           "                      the wait for a person's answer to a modal window is not counted\n"
           "  --host-only-test-hooks  for browser tests: a modal window with no page connected is\n"
           "                      cancelled after 2 s instead of 60 s\n";
}

std::string find_module(const std::vector<std::string>& folders, const std::string& name) {
    for (const std::string& folder : folders) {
        const fs::path candidate = fs::path(folder) / (name + ".so");
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate.string();
    }
    throw HostError("cannot find the module " + name + ".so in the module path");
}

// The radio keeps its settings file beside the module: it runs on a copy of
// its files so that the build's folder is never written.
std::string copy_radio(const std::string& module, const fs::path& into) {
    const fs::path source(module);
    const fs::path copy = into / source.filename();
    fs::copy_file(source, copy);
    const fs::path resources = source.parent_path() / (source.stem().string() + ".res");
    std::error_code error;
    if (fs::is_directory(resources, error)) fs::copy(resources, into / resources.filename(), fs::copy_options::recursive);
    return copy.string();
}

// The gauges' scenarios, built in, each named by a file in `folder` as it
// lies in the source tree; the files their lines copy are written beside
// them there, so that a scenario finds what it needs wherever the bench runs.
std::vector<Scenario> scenarios(const fs::path& folder) {
    const std::string_view files_prefix = "scenario-files/";
    for (const EmbeddedFile& file : embedded_files()) {
        if (!file.name.starts_with(files_prefix)) continue;
        const fs::path path = folder / file.name.substr(files_prefix.size());
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
        if (!out) throw HostError("cannot write " + path.string());
    }
    std::vector<Scenario> list;
    for (const auto& [name, file_name] : {std::pair{"wind", "wind/scenario.phs"}, std::pair{"wayfix", "navigator/scenario.phs"},
                                          std::pair{"radio", "radio/scenario.phs"}})
        if (const EmbeddedFile* file = embedded_file(std::string("scenario/") + name))
            list.push_back({name, std::string(file->bytes), (folder / file_name).string()});
    return list;
}

// The first window of a panel configuration, its gauges' modules copied
// into `folder` so that they run apart from the bench's own gauges (a
// module loaded twice from one file would be one).
WindowSource panel_window(const std::string& file, const std::vector<std::string>& module_path, const fs::path& folder) {
    PanelConfig config = load_panel_config(file);
    if (config.windows.empty()) throw HostError(file + ": the panel configuration has no window with gauges");
    fs::create_directories(folder);
    for (const PanelGaugeLine& line : config.windows.front().gauges) {
        const fs::path module(find_panel_module(line.module, module_path));
        if (fs::exists(folder / module.filename())) continue;
        fs::copy_file(module, folder / module.filename());
        const fs::path resources = module.parent_path() / (module.stem().string() + ".res");
        std::error_code error;
        if (fs::is_directory(resources, error))
            fs::copy(resources, folder / resources.filename(), fs::copy_options::recursive);
    }
    std::string config_folder = fs::path(file).parent_path().string();
    if (config_folder.empty()) config_folder = ".";
    return {config.windows.front(), folder.string(), config_folder};
}

}  // namespace

int serve_command(int argc, char** argv) {
    int port = 0;
    unsigned rate = 18;
    bool test_hooks = false;
    std::vector<std::string> module_path;
    std::string panel_file;
    for (int n = 1; n < argc; ++n) {
        const std::string argument = argv[n];
        auto value = [&]() -> std::string {
            if (n + 1 >= argc) throw HostError(argument + " needs a value");
            return argv[++n];
        };
        auto whole = [](const std::string& text, long low, long high, const char* what) {
            char* end = nullptr;
            const long parsed = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || parsed < low || parsed > high)
                throw HostError(std::string(what) + " takes a whole number from " + std::to_string(low) + " to " +
                                std::to_string(high));
            return parsed;
        };
        try {
            if (argument == "-h" || argument == "--help") {
                usage(std::cout);
                return 0;
            } else if (argument == "--port") {
                port = static_cast<int>(whole(value(), 0, 65535, "--port"));
            } else if (argument == "-m" || argument == "--module-path") {
                module_path.push_back(value());
            } else if (argument == "-r" || argument == "--rate") {
                rate = static_cast<unsigned>(whole(value(), 1, 1000, "--rate"));
            } else if (argument == "--call-limit") {
                const std::string limit = value();
                char* end = nullptr;
                const double seconds = std::strtod(limit.c_str(), &end);
                if (end == limit.c_str() || *end != '\0' || !(seconds >= 0 && seconds <= 86400))
                    throw HostError("--call-limit takes seconds from 0 (no limit) to 86400");
                CallWatchdog::instance().set_limit(seconds);
            } else if (argument == "--panel") {
                panel_file = value();
            } else if (argument == "--host-only-test-hooks") {
                test_hooks = true;
            } else {
                usage(std::cerr);
                throw HostError("unknown argument " + argument);
            }
        } catch (const HostError& error) {
            std::cerr << "panel-host serve: " << error.what() << "\n";
            return 2;
        }
    }
#ifdef SERVE_MODULE_DIR
    if (module_path.empty()) module_path.push_back(SERVE_MODULE_DIR);
#endif

    // Ctrl-C and SIGTERM write to a pipe, which one thread reads to end the
    // server (whichever thread the signal lands on).
    if (pipe(stop_pipe) != 0) {
        std::cerr << "panel-host serve: cannot make a pipe: " << std::strerror(errno) << "\n";
        return 2;
    }
    struct sigaction on_stop {};
    on_stop.sa_handler = [](int) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(stop_pipe[1], &byte, 1);
    };
    sigemptyset(&on_stop.sa_mask);
    sigaction(SIGINT, &on_stop, nullptr);
    sigaction(SIGTERM, &on_stop, nullptr);
    // A page that goes mid-write must not end the process.
    signal(SIGPIPE, SIG_IGN);

    try {
        std::vector<GaugeSource> gauges = {{"wind", find_module(module_path, "ZOLV_WIND_GAUGE")},
                                         {"wayfix", find_module(module_path, "wayfix")},
                                         {"radio", find_module(module_path, "radio")}};
        BenchFolder bench_folder;
        // Every temporary folder of the bench goes inside its own.
        setenv("TMPDIR", bench_folder.path().c_str(), 1);
        gauges[2].module_path = copy_radio(gauges[2].module_path, bench_folder.path());

        // The call watchdog keeps its limit: a modal window, which holds the
        // module call for as long as the person takes, pauses it while it
        // waits for the page (ModalBridge).
        CallWatchdog::instance().set_context("panel-host serve");

        EventStream events;
        std::unique_ptr<PanelEngine> engine_holder;
        ModalTimes times;
        if (test_hooks) times.no_page_grace = std::chrono::milliseconds(2000);
        ModalBridge modal({[&](const std::string& event, const std::string& data) { events.publish({event, data, {}}); },
                           [&](const std::string& text) {
                               if (engine_holder) engine_holder->log("radio", text);
                           },
                           [&] { return events.subscribers(); }},
                          times);
        // A hang ends the bench at once: each page is told why before its
        // stream ends, and the temporary folders go. A few seconds at most:
        // the end must come even if a page does not read.
        CallWatchdog::instance().set_last_words([&events, &bench_folder](const std::string& report) {
            auto told = std::make_shared<std::promise<void>>();
            std::future<void> done = told->get_future();
            std::thread([&events, told, report] {
                events.end_all({"log", "{\"gauge\":\"\",\"text\":" + json_text("the bench has stopped: " + report) + "}", {}});
                events.wait_until_ended(std::chrono::seconds(2));
                told->set_value();
            }).detach();
            done.wait_for(std::chrono::seconds(3));
            script::remove_temporary_folders();
            bench_folder.remove();
        });
        struct LastWordsEnd {
            ~LastWordsEnd() { CallWatchdog::instance().set_last_words({}); }
        } last_words_end;
        std::optional<WindowSource> window;
        if (!panel_file.empty()) window = panel_window(panel_file, module_path, bench_folder.path() / "window");
        engine_holder = std::make_unique<PanelEngine>(gauges, rate, scenarios(bench_folder.path() / "scenarios"), events,
                                                      std::move(window));
        PanelEngine& engine = *engine_holder;
        // The bench starts with an empty CD drive with its door closed and a
        // mixer whose CD line has a volume control, so that every control of
        // the radio has something to drive; the radio meets them as it installs.
        if (std::optional<std::string> error = engine.command("", bench_devices))
            throw HostError("the bench's devices: " + *error);
        engine.start();

        BenchServer server(engine, events, modal);
        const int bound = server.bind(port);
        if (bound < 0) throw HostError("cannot listen on 127.0.0.1:" + std::to_string(port));

        std::thread signals([&] {
            char byte = 0;
            while (read(stop_pipe[0], &byte, 1) < 0 && errno == EINTR) {
            }
            modal.shut();
            server.stop();
        });
        std::cout << "serving on http://127.0.0.1:" << bound << "/" << std::endl;
        server.listen();
        // listen() returns once stop() ran from the signal thread, or when it
        // failed: then the signal thread is told to end.
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = write(stop_pipe[1], &byte, 1);
        signals.join();
        modal.shut();
        engine.stop();
        script::remove_temporary_folders();
        std::cout.flush();
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "panel-host serve: " << error.what() << "\n";
        return 2;
    }
}

}  // namespace host::serve

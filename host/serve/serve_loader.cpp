// panel-host's side of the live bench's plugin: `panel-host serve` runs the
// bench in panel-serve.so, loaded only for it (host/plugin_library.h), so
// the web server and the libraries it brings are not loaded by script runs.
#include <iostream>

#include "host/host_error.h"
#include "host/plugin_library.h"
#include "host/serve/serve_command.h"

namespace host::serve {

int serve_command(int argc, char** argv) {
    try {
        auto run = reinterpret_cast<int (*)(int, char**)>(plugin_symbol("panel-serve.so", "panel_serve_main"));
        return run(argc, argv);
    } catch (const HostError& error) {
        std::cerr << "panel-host serve: " << error.what() << "\n";
        return 2;
    }
}

}  // namespace host::serve

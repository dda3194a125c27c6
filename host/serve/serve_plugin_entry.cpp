// The live bench's plugin entry: panel-host serve calls it with its arguments
// from "serve" on.
#include "host/serve/serve_command.h"

extern "C" __attribute__((visibility("default"))) int panel_serve_main(int argc, char** argv) {
    return host::serve::serve_command(argc, argv);
}

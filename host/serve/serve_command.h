// panel-host serve: the live gauge bench in the browser (Linux build).
#pragma once

namespace host::serve {

// Runs `panel-host serve ARGS...`; argv[0] is "serve". Returns the exit status.
int serve_command(int argc, char** argv);

}  // namespace host::serve

// panel-host's plugins (Linux build): shared objects in the build's lib
// folder, beside the simulated Windows layer (../lib from the program's
// folder). The renderer and the live bench are plugins, so that cairo and the
// X libraries it brings, and the web server with OpenSSL, are loaded only by
// the runs that draw or serve: a run that does neither starts in a fraction
// of the time.
//
// A plugin is built from the same sources with the same compiler and C++
// runtime as the program, and resolves the host's own functions against the
// program (which exports them), so the host has one of each: one fault trap,
// one watchdog, one simulated machine.
#pragma once

namespace host {

// The address of `symbol` in the plugin `file_name` ("panel-pictures.so"),
// loading the plugin the first time and keeping it for the process's life;
// throws HostError naming the file and why it cannot be loaded.
void* plugin_symbol(const char* file_name, const char* symbol);

}  // namespace host

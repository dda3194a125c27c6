// A stand-in module for the C runtime's file functions: built with the
// modules' link-time wraps, so its calls reach the simulated layer as a
// gauge module's do.
#include <cstdio>

extern "C" {

FILE* crt_probe_fopen(const char* name, const char* mode) { return std::fopen(name, mode); }
int crt_probe_remove(const char* name) { return std::remove(name); }
int crt_probe_rename(const char* old_name, const char* new_name) { return std::rename(old_name, new_name); }
}

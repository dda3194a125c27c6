// Built with large-file headers, under which fopen is fopen64.
#include <cstdio>

static_assert(_FILE_OFFSET_BITS == 64);

extern "C" FILE* crt_probe_fopen_large_files(const char* name, const char* mode) { return std::fopen(name, mode); }

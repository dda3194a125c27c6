// Calling convention of everything that crosses between the panel host and a
// gauge module: gauge routines, element callbacks, mouse handlers, tooltip
// argument callbacks, the gauge callback, module init/deinit and every host
// service. On 32-bit Windows these are all stdcall (the callee pops its
// arguments), so a wrong argument count shifts the caller's stack.
#pragma once

#if defined(_WIN32)
#define GAUGE_CALL __stdcall
#else
#define GAUGE_CALL __attribute__((stdcall))
#endif

static_assert(sizeof(void*) == 4, "gauge records are 32-bit: build with -m32 or for i686");

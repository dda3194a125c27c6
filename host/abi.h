// How the host meets a module at the machine level: 32-bit words at 32-bit
// addresses, and the stdcall convention for every routine, callback and
// service. The host keeps its own description of the records (layout.h) and
// never includes a module's declarations, so a layout fault in a module shows.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define HOST_STDCALL __stdcall
#else
#define HOST_STDCALL __attribute__((stdcall))
#endif

namespace host {

using Word = std::uint32_t;
using Address = std::uint32_t;  // a module address; 0 is null

static_assert(sizeof(void*) == 4, "the panel host is a 32-bit program");

template <class T>
Address address_of(T* pointer) {
    return static_cast<Address>(reinterpret_cast<std::uintptr_t>(pointer));
}

template <class T>
T* pointer_to(Address address) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(address));
}

}  // namespace host

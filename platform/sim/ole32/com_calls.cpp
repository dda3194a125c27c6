#include "platform/sim/ole32/com_calls.h"

#include <cstdio>

namespace winsim {

Arg hresult_arg(HRESULT result) {
    if (result == S_OK) return arg::literal("0");
    if (result == S_FALSE) return arg::literal("1");
    return arg::hex(static_cast<std::uint32_t>(result));
}

Arg guid_arg(REFGUID guid) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                  guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
                  guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return arg::literal(text);
}

HRESULT planned_hresult(const Call& call) {
    return call.planned_error() != 0 ? static_cast<HRESULT>(call.planned_error()) : E_FAIL;
}

}  // namespace winsim

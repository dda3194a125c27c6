#include "frame/module_exports.h"

extern "C" {
constinit ImportTableRecord ImportTable = {
    .key = 0x0F,
    .services = nullptr,
    .reserved = 0,
    .end = nullptr,
};
}

namespace frame {

// Nothing to set up or tear down per module: all module state is static and
// starts with its declared values when the library is loaded.
void GAUGE_CALL module_init() {}
void GAUGE_CALL module_deinit() {}

}  // namespace frame

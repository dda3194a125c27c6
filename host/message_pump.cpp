#include "host/message_pump.h"

#include "platform/windows_api.h"

namespace host {

unsigned pump_messages() {
    unsigned count = 0;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
        ++count;
    }
    return count;
}

}  // namespace host

#include "host/message_pump.h"

#include "host/machine_link.h"
#include "platform/windows_api.h"

namespace host {

unsigned pump_messages() {
    unsigned count = 0;
    if (!machine::messages_may_be_waiting()) return count;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
        ++count;
    }
    return count;
}

}  // namespace host

#include "host/message_pump.h"

namespace host {

// The simulated Windows layer has no window or message queue yet, so no
// module can have posted anything to this thread.
unsigned pump_messages() { return 0; }

}  // namespace host

// The simulated machine's devices the radio uses, driven from the bench:
// the CD drive (a disc put in, taken out, the door opened from outside) and
// the audio mixer. Written as the script's device lines are.
#pragma once

#include <string>
#include <vector>

namespace host::serve {

// One device line: cd-drive none|empty|data, cd-disc SECONDS..., cd-door
// open|closed, cd-eject, mixer none|no-cd-line|no-volume|volume [MIN MAX
// [VALUE]]. Throws HostError with a sentence for a line it cannot apply,
// having changed nothing.
void apply_device_line(const std::vector<std::string>& words);

// The bench's start: an empty CD drive with its door closed and a mixer
// whose CD line has a volume control, so that every control of the radio
// has something to drive.
void set_up_bench_devices();

}  // namespace host::serve

// What a person does to one gauge of the live bench, kept as a panel script
// that replays in `panel-host`: the machine's devices and the gauge's
// variables as they were when the recording began, then each press and
// release, each variable set, device line and modal answer, with the
// updates the gauge ran between them, and after each step `expect` lines
// for what the gauge then showed (the fields that changed). The recording
// begins with the gauge started afresh, so that the script starts from
// where the gauge started.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/gauge_state.h"

namespace host::serve {

class Recorder {
public:
    // Starts a recording of the gauge `gauge` (the bench's id) of the module
    // `module`: `devices` are the lines that put the machine's devices as
    // they are now, `variables` the set lines of the gauge's variables.
    void begin(const std::string& gauge, const std::string& module, const std::vector<std::string>& devices,
               const std::vector<std::string>& variables);
    // Ends it; the script, or empty when none was recording.
    std::string end();
    bool recording() const;
    // The gauge recorded, or empty.
    std::string gauge() const;

    // The gauge ran updates up to `updates` (its count since it was loaded)
    // and shows `state`: the updates since the last step, then the expect
    // lines of what changed.
    void step(unsigned updates, const GaugeState& state);
    // A line of what the person did, after the step it follows.
    void line(const std::string& text);
    // A modal window's answer: in a script it is queued before the line that
    // opens the window, which is the last line recorded (the press).
    void answer(const std::string& text);
    // The gauge was loaded afresh: its updates count from 0 again.
    void loaded();
    // The script so far.
    std::string text() const;

private:
    std::vector<std::string> expectations(const GaugeState& state);

    mutable std::mutex mutex_;
    bool recording_ = false;
    std::string gauge_;
    std::vector<std::string> lines_;
    unsigned updates_ = 0;
    std::vector<std::pair<std::string, std::string>> shown_;  // "N field" -> value, as last expected
};

}  // namespace host::serve

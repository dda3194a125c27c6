// A script played on gauges that live on in another front end (the live
// bench) instead of gauges the script loads and ends itself. The stage gives
// the runner its gauge and paces it: every command runs as in any script,
// but each update waits for the stage's tick, and what the script's lines
// change is drawn as the stage draws.
#pragma once

#include <string>

namespace host {
class Panel;
}

namespace host::script {

// Thrown by a stage's pace() to end the script where it stands (another
// scenario was asked for, the stage is closing). Not an error of the script.
struct ScriptInterrupted {};

class LiveStage {
public:
    virtual ~LiveStage() = default;

    // The gauge the script drives before it loads one, or null.
    virtual Panel* bound_panel() = 0;
    // `load MODULE`: the stage's gauge of that module loaded afresh (the one
    // before is killed and unloaded), not started yet. Throws HostError when
    // the stage has no gauge of that module.
    virtual Panel& load(const std::string& module_name) = 0;
    // Called before each update the script runs; returns when that update's
    // time has come, the stage going on meanwhile. Throws ScriptInterrupted.
    virtual void pace() = 0;
    // After each update or click the script made on `panel`.
    virtual void shown(Panel& panel) = 0;
    // After a line of narration (echo): a stage played for a person holds
    // the script long enough to read it. Throws ScriptInterrupted.
    virtual void narrated() {}
};

}  // namespace host::script

// The gauges' scenarios played against the live panels: the lines that drive
// a gauge (set, update, run, ramp, click, hold, echo) and the machine's
// devices (cd-drive, cd-disc, cd-door, cd-eject, mixer) are applied as the
// script would apply them; a line that cannot be applied to a live panel
// (load, expect, show, picture, answer, files and drives, tables...) is
// skipped with a log line. Playing at speed S runs S of the scenario's
// updates per panel tick of real time; a step runs one line, or one update
// of a line that runs several.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/abi.h"

namespace host::serve {

// What the player drives, on the panel thread.
class ScenarioTarget {
public:
    virtual ~ScenarioTarget() = default;
    virtual void set_variable(const std::string& gauge, std::int32_t token, double value) = 0;
    virtual void click(const std::string& gauge, std::int32_t x, std::int32_t y, Word flags) = 0;
    // One update of the gauge, drawn; false when the gauge has stopped.
    virtual bool update(const std::string& gauge) = 0;
    // A device line (its words); throws HostError for bad arguments.
    virtual void device(const std::vector<std::string>& words) = 0;
    virtual void log(const std::string& gauge, const std::string& text) = 0;
};

struct Scenario {
    std::string name;   // the gauge's id: wind, wayfix, radio
    std::string text;
};

class ScenarioPlayer {
public:
    ScenarioPlayer(std::vector<Scenario> scenarios, unsigned updates_per_second);

    std::vector<std::string> names() const;
    bool has(const std::string& name) const;

    // Plays `name` from where it stands (from the start when another one, or
    // it ended); speed in scenario updates per panel tick.
    void play(const std::string& name, double speed, ScenarioTarget& target);
    void pause();
    void set_speed(double speed) { speed_ = speed; }
    // One line, or one update of the line running; loads `name` first when
    // it is not the scenario at hand.
    void step(const std::string& name, ScenarioTarget& target);

    // The gauge the playing scenario drives, or empty: its panel takes its
    // updates from tick() instead of the engine's own.
    const std::string& playing() const { return playing_ ? name_ : empty_; }
    // One panel tick of play.
    void tick(ScenarioTarget& target);

private:
    struct Running {
        unsigned remaining = 0;
        std::function<void(unsigned done)> before_each;  // with the updates done so far
        std::function<void()> after_each;
    };

    void load(const std::string& name, ScenarioTarget& target);
    // Runs lines up to and through one update; false at the end.
    bool advance_one_update(ScenarioTarget& target, bool single_line);
    enum class LineOutcome { blank, applied, updates };
    // Applies the next line: a blank or comment line, a line applied at
    // once, or one that runs updates.
    LineOutcome apply_next_line(ScenarioTarget& target);
    void finish(ScenarioTarget& target);

    std::vector<Scenario> scenarios_;
    unsigned rate_;
    std::string name_;
    std::string empty_;
    std::vector<std::string> lines_;
    std::size_t next_ = 0;  // index into lines_
    unsigned line_number_ = 0;
    Running running_;
    bool playing_ = false;
    double speed_ = 1.0;
    double credit_ = 0.0;
};

}  // namespace host::serve

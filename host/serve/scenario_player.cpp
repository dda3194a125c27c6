#include "host/serve/scenario_player.h"

#include <cmath>
#include <sstream>

#include "host/host_error.h"
#include "host/script/script_words.h"
#include "host/serve/json.h"

namespace host::serve {
namespace {

constexpr Word left_click = 0x20000000;
constexpr Word repeat_click = 0x00200000;

bool is_device_word(const std::string& word) {
    return word == "cd-drive" || word == "cd-disc" || word == "cd-door" || word == "cd-eject" || word == "mixer";
}

}  // namespace

ScenarioPlayer::ScenarioPlayer(std::vector<Scenario> scenarios, unsigned updates_per_second)
    : scenarios_(std::move(scenarios)), rate_(updates_per_second) {}

std::vector<std::string> ScenarioPlayer::names() const {
    std::vector<std::string> names;
    for (const Scenario& scenario : scenarios_) names.push_back(scenario.name);
    return names;
}

bool ScenarioPlayer::has(const std::string& name) const {
    for (const Scenario& scenario : scenarios_)
        if (scenario.name == name) return true;
    return false;
}

void ScenarioPlayer::load(const std::string& name, ScenarioTarget& target) {
    for (const Scenario& scenario : scenarios_) {
        if (scenario.name != name) continue;
        name_ = name;
        lines_.clear();
        std::istringstream in(scenario.text);
        for (std::string line; std::getline(in, line);) lines_.push_back(line);
        next_ = 0;
        line_number_ = 0;
        running_ = {};
        credit_ = 0;
        target.log(name_, "scenario " + name_ + " loaded (" + std::to_string(lines_.size()) + " lines)");
        return;
    }
}

void ScenarioPlayer::play(const std::string& name, double speed, ScenarioTarget& target) {
    if (name != name_ || (next_ >= lines_.size() && running_.remaining == 0)) load(name, target);
    speed_ = speed;
    playing_ = true;
    target.log(name_, "scenario " + name_ + " plays at speed " + number_text(speed));
}

void ScenarioPlayer::pause() { playing_ = false; }

void ScenarioPlayer::step(const std::string& name, ScenarioTarget& target) {
    if (name != name_ || (next_ >= lines_.size() && running_.remaining == 0)) load(name, target);
    playing_ = false;
    advance_one_update(target, true);
}

void ScenarioPlayer::tick(ScenarioTarget& target) {
    if (!playing_) return;
    credit_ += speed_;
    while (credit_ >= 1.0 && playing_) {
        credit_ -= 1.0;
        if (!advance_one_update(target, false)) break;
    }
}

void ScenarioPlayer::finish(ScenarioTarget& target) {
    if (!name_.empty()) target.log(name_, "scenario " + name_ + " finished");
    playing_ = false;
}

bool ScenarioPlayer::advance_one_update(ScenarioTarget& target, bool single_line) {
    // A scenario whose lines run no update would spin; it ends the tick after this many.
    for (unsigned lines = 0; lines < 10000; ++lines) {
        if (running_.remaining > 0) {
            Running& running = running_;
            const unsigned done_before = running.remaining;
            if (running.before_each) running.before_each(done_before);
            const bool alive = target.update(name_);
            if (running_.after_each && alive) running_.after_each();
            --running_.remaining;
            if (!alive) {
                running_ = {};
                next_ = lines_.size();
                finish(target);
                return false;
            }
            return true;
        }
        if (next_ >= lines_.size()) {
            finish(target);
            return false;
        }
        const LineOutcome outcome = apply_next_line(target);
        if (outcome == LineOutcome::blank) continue;
        if (outcome == LineOutcome::updates && running_.remaining > 0) continue;
        if (single_line) return true;
    }
    return true;
}

ScenarioPlayer::LineOutcome ScenarioPlayer::apply_next_line(ScenarioTarget& target) {
    const std::string text = lines_[next_++];
    line_number_ = static_cast<unsigned>(next_);
    const unsigned n = line_number_;
    std::vector<std::string> words;
    try {
        words = script::split_words(text, n);
    } catch (const HostError& error) {
        target.log(name_, "line " + std::to_string(n) + " skipped: " + error.what());
        return LineOutcome::applied;
    }
    if (words.empty()) return LineOutcome::blank;
    const std::string& command = words[0];
    const std::vector<std::string> args(words.begin() + 1, words.end());
    auto arity = [&](std::size_t least, std::size_t most) {
        if (args.size() < least || args.size() > most)
            throw HostError("wrong number of arguments for " + command);
    };
    try {
        if (command == "table") {
            // A table's block runs once per row in a script; live, it is skipped whole.
            while (next_ < lines_.size()) {
                const std::string& inner_text = lines_[next_];
                ++next_;
                std::vector<std::string> inner = script::split_words(inner_text, static_cast<unsigned>(next_));
                if (!inner.empty() && inner[0] == "end") break;
            }
            target.log(name_, "line " + std::to_string(n) + " skipped: a table of cases is not played live");
        } else if (command == "set") {
            arity(2, 2);
            target.set_variable(name_, script::parse_token(args[0], n), script::parse_number(args[1], n, "the value"));
        } else if (command == "update") {
            arity(0, 1);
            running_ = {args.empty() ? 1u : static_cast<unsigned>(script::parse_integer(args[0], n, "the update count", 0, 1000000)),
                        {}, {}};
            return LineOutcome::updates;
        } else if (command == "run") {
            arity(1, 1);
            running_ = {static_cast<unsigned>(std::lround(script::parse_seconds(args[0], n) * rate_)), {}, {}};
            return LineOutcome::updates;
        } else if (command == "ramp") {
            arity(4, 4);
            const std::int32_t token = script::parse_token(args[0], n);
            const double from = script::parse_number(args[1], n, "the first value");
            const double to = script::parse_number(args[2], n, "the last value");
            const auto count = static_cast<unsigned>(script::parse_integer(args[3], n, "the update count", 1, 1000000));
            running_ = {count,
                        [this, &target, token, from, to, count](unsigned remaining) {
                            const unsigned step = count - remaining;
                            target.set_variable(name_, token, count == 1 ? to : from + (to - from) * step / (count - 1));
                        },
                        {}};
            return LineOutcome::updates;
        } else if (command == "click") {
            arity(2, 5);
            std::size_t next = 2;
            Word flags = left_click;
            if (args.size() > next && args[next] != "times") flags = script::parse_event_flags(args[next++], n);
            long long times = 1;
            if (args.size() > next) {
                if (args[next] != "times" || args.size() != next + 2) throw HostError("usage: click X Y [FLAGS] [times N]");
                times = script::parse_integer(args[next + 1], n, "the number of clicks", 0, 10000);
            }
            const std::int32_t x = script::parse_coordinate(args[0], n), y = script::parse_coordinate(args[1], n);
            for (long long k = 0; k < times; ++k) target.click(name_, x, y, flags);
        } else if (command == "hold") {
            arity(3, 3);
            const std::int32_t x = script::parse_coordinate(args[0], n), y = script::parse_coordinate(args[1], n);
            const auto count = static_cast<unsigned>(std::lround(script::parse_seconds(args[2], n) * rate_));
            target.click(name_, x, y, left_click);
            running_ = {count, {}, [this, &target, x, y] { target.click(name_, x, y, repeat_click); }};
            return LineOutcome::updates;
        } else if (command == "echo") {
            std::string line;
            for (const std::string& word : args) line += (line.empty() ? "" : " ") + word;
            target.log(name_, line);
        } else if (is_device_word(command)) {
            target.device(words);
            target.log(name_, "device: " + text);
        } else {
            target.log(name_, "line " + std::to_string(n) + " skipped (not applied to a live panel): " + text);
        }
    } catch (const HostError& error) {
        target.log(name_, "line " + std::to_string(n) + " skipped: " + error.what());
    }
    return LineOutcome::applied;
}

}  // namespace host::serve

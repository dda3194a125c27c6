#include "host/serve/recorder.h"

#include <algorithm>

#include "host/number_text.h"
#include "host/script/script_words.h"

namespace host::serve {
namespace {

// What a script checks of an element: whether it shows, and what moves in it.
std::vector<std::pair<std::string, std::string>> element_fields(const ElementState& element) {
    std::vector<std::pair<std::string, std::string>> fields;
    const std::string number = std::to_string(element.number);
    fields.push_back({number + " hidden", element.hidden ? "yes" : "no"});
    if (element.text) fields.push_back({number + " text", script::in_quotes(*element.text)});
    if (element.needle_angle) fields.push_back({number + " angle", format_number(*element.needle_angle)});
    if (element.sprite_rotation) fields.push_back({number + " rotation", format_number(*element.sprite_rotation)});
    if (element.icon_index) fields.push_back({number + " icon", std::to_string(*element.icon_index)});
    return fields;
}

}  // namespace

void Recorder::begin(const std::string& gauge, const std::string& module, const std::vector<std::string>& devices,
                     const std::vector<std::string>& variables) {
    std::lock_guard lock(mutex_);
    recording_ = true;
    gauge_ = gauge;
    lines_ = {"# What was done to the " + gauge + " gauge on the live bench, recorded as a script:",
              "# panel-host -m MODULE_FOLDER THIS_FILE replays it and checks what the gauge showed.",
              "# The recording began with the gauge started afresh."};
    lines_.insert(lines_.end(), devices.begin(), devices.end());
    lines_.push_back("load " + module);
    lines_.insert(lines_.end(), variables.begin(), variables.end());
    lines_.push_back("start");
    updates_ = 0;
    shown_.clear();
}

std::string Recorder::end() {
    std::string script = text();
    std::lock_guard lock(mutex_);
    recording_ = false;
    gauge_.clear();
    lines_.clear();
    shown_.clear();
    return script;
}

bool Recorder::recording() const {
    std::lock_guard lock(mutex_);
    return recording_;
}

std::string Recorder::gauge() const {
    std::lock_guard lock(mutex_);
    return gauge_;
}

std::vector<std::string> Recorder::expectations(const GaugeState& state) {
    std::vector<std::string> lines;
    for (const ElementState& element : state.elements) {
        for (auto& [field, value] : element_fields(element)) {
            auto known = std::find_if(shown_.begin(), shown_.end(), [&](const auto& entry) { return entry.first == field; });
            if (known != shown_.end() && known->second == value) continue;
            lines.push_back("expect element " + field + " " + value);
            if (known != shown_.end()) known->second = value;
            else shown_.push_back({field, value});
        }
    }
    return lines;
}

void Recorder::step(unsigned updates, const GaugeState& state) {
    std::lock_guard lock(mutex_);
    if (!recording_) return;
    if (updates > updates_) lines_.push_back("update " + std::to_string(updates - updates_));
    updates_ = std::max(updates_, updates);
    for (std::string& expect : expectations(state)) lines_.push_back(std::move(expect));
}

void Recorder::line(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (recording_) lines_.push_back(text);
}

void Recorder::answer(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (!recording_) return;
    lines_.insert(lines_.empty() ? lines_.end() : lines_.end() - 1, text);
}

void Recorder::loaded() {
    std::lock_guard lock(mutex_);
    updates_ = 0;
    shown_.clear();
}

std::string Recorder::text() const {
    std::lock_guard lock(mutex_);
    std::string script;
    for (const std::string& line : lines_) script += line + "\n";
    return script;
}

}  // namespace host::serve

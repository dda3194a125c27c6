#include "platform/sim/winmm/cd_drive.h"

#include <algorithm>

namespace winsim {

const char* mode_name(CdDrive::Mode mode) {
    switch (mode) {
        case CdDrive::Mode::not_ready: return "not ready";
        case CdDrive::Mode::open: return "open";
        case CdDrive::Mode::stopped: return "stopped";
        case CdDrive::Mode::playing: return "playing";
        case CdDrive::Mode::paused: return "paused";
    }
    return "not ready";
}

void CdDrive::reset() { *this = CdDrive(); }

void CdDrive::install(bool installed) {
    *this = CdDrive();
    installed_ = installed;
}

void CdDrive::insert(std::vector<CdTrack> tracks) {
    installed_ = true;
    door_open_ = false;
    tracks_ = std::move(tracks);
    mode_ = tracks_.empty() ? Mode::not_ready : Mode::stopped;
    position_ = 0;
}

void CdDrive::eject(std::uint64_t now) {
    set_door(true, now);
    tracks_.clear();
    position_ = 0;
}

void CdDrive::set_door(bool open, std::uint64_t now) {
    if (!installed_) return;
    advance(now);
    door_open_ = open;
    // An open door stops the disc; closing it reads the disc afresh from its start.
    position_ = 0;
    mode_ = open ? Mode::open : has_disc() ? Mode::stopped : Mode::not_ready;
}

std::uint64_t CdDrive::track_start(unsigned track) const {
    std::uint64_t start = 0;
    for (unsigned n = 1; n < track && n <= tracks_.size(); ++n) start += tracks_[n - 1].milliseconds;
    return start;
}

std::uint64_t CdDrive::track_length(unsigned track) const {
    return track >= 1 && track <= tracks_.size() ? tracks_[track - 1].milliseconds : 0;
}

std::uint64_t CdDrive::disc_length() const { return track_start(static_cast<unsigned>(tracks_.size()) + 1); }

unsigned CdDrive::track_at(std::uint64_t position) const {
    if (tracks_.empty()) return 0;
    std::uint64_t end = 0;
    for (unsigned n = 1; n <= tracks_.size(); ++n) {
        end += tracks_[n - 1].milliseconds;
        if (position < end) return n;
    }
    return static_cast<unsigned>(tracks_.size());
}

void CdDrive::advance(std::uint64_t now) {
    if (mode_ != Mode::playing) return;
    const std::uint64_t played = (now - std::min(now, play_started_)) / 1'000'000;
    if (position_ + played < play_to_) return;
    position_ = play_to_;
    mode_ = Mode::stopped;
}

CdDrive::Mode CdDrive::mode(std::uint64_t now) {
    advance(now);
    return mode_;
}

std::uint64_t CdDrive::position(std::uint64_t now) {
    advance(now);
    if (mode_ != Mode::playing) return position_;
    return position_ + (now - std::min(now, play_started_)) / 1'000'000;
}

void CdDrive::play(std::uint64_t from, std::uint64_t to, std::uint64_t now) {
    position_ = from;
    play_to_ = to;
    play_started_ = now;
    mode_ = from < to ? Mode::playing : Mode::stopped;
}

void CdDrive::stop(std::uint64_t now) {
    if (!readable()) return;
    position_ = position(now);
    mode_ = Mode::stopped;
}

void CdDrive::pause(std::uint64_t now) {
    if (mode(now) != Mode::playing) return;
    position_ = position(now);
    mode_ = Mode::paused;
}

void CdDrive::resume(std::uint64_t now) {
    if (mode_ != Mode::paused) return;
    play_started_ = now;
    mode_ = position_ < play_to_ ? Mode::playing : Mode::stopped;
}

void CdDrive::seek(std::uint64_t to, std::uint64_t now) {
    advance(now);
    position_ = to;
    mode_ = Mode::stopped;
}

CdDriveState CdDrive::state(std::uint64_t now) {
    CdDriveState state;
    state.installed = installed_;
    state.door_open = door_open_;
    state.tracks = tracks_;
    state.mode = installed_ ? mode_name(mode(now)) : "";
    state.position_ms = readable() ? position(now) : 0;
    state.track = readable() ? track_at(state.position_ms) : 0;
    return state;
}

}  // namespace winsim

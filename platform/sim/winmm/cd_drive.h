// The simulated machine's CD drive: whether there is one, its door, the disc
// in it (tracks of given lengths, audio or data) and the audio play that the
// machine clock moves on, so that a disc plays to its end and stops. The MCI
// CD audio device drives it; scripts set it up from outside.
//
// Positions are milliseconds from the start of the disc (track 1 starts at
// 0); the disc has no lead-in.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sim/machine/machine.h"

namespace winsim {

class CdDrive {
public:
    enum class Mode { not_ready, open, stopped, playing, paused };

    // -- set up from outside
    void reset();                                  // no drive
    void install(bool installed);                  // an empty drive with its door closed, or none
    void insert(std::vector<CdTrack> tracks);      // the door closes on this disc (a drive is installed)
    void eject(std::uint64_t now);                 // the door opens and the disc is taken out
    void set_door(bool open, std::uint64_t now);   // the door moved; a disc stays in the tray

    // -- what the drive is
    bool installed() const { return installed_; }
    bool door_open() const { return door_open_; }
    bool has_disc() const { return !tracks_.empty(); }
    // A disc in the drive with its door closed: its table of contents can be read.
    bool readable() const { return installed_ && !door_open_ && has_disc(); }
    const std::vector<CdTrack>& tracks() const { return tracks_; }
    std::uint64_t track_start(unsigned track) const;   // track from 1
    std::uint64_t track_length(unsigned track) const;
    std::uint64_t disc_length() const;
    // The track holding a position (the last one at the end of the disc).
    unsigned track_at(std::uint64_t position) const;

    // -- what it does, at machine time `now` (nanoseconds)
    Mode mode(std::uint64_t now);
    std::uint64_t position(std::uint64_t now);
    // Plays [from, to) of a readable disc; the caller has checked the range.
    void play(std::uint64_t from, std::uint64_t to, std::uint64_t now);
    void stop(std::uint64_t now);
    void pause(std::uint64_t now);
    // A paused play goes on to where it was to end.
    void resume(std::uint64_t now);
    void seek(std::uint64_t to, std::uint64_t now);

    CdDriveState state(std::uint64_t now);

private:
    // Brings a play that reached its end to a stop.
    void advance(std::uint64_t now);

    bool installed_ = false;
    bool door_open_ = false;
    std::vector<CdTrack> tracks_;
    Mode mode_ = Mode::not_ready;
    std::uint64_t position_ = 0;       // where play started, or where it stands when not playing
    std::uint64_t play_to_ = 0;        // where the play ends
    std::uint64_t play_started_ = 0;   // machine time the play started
};

const char* mode_name(CdDrive::Mode mode);

}  // namespace winsim

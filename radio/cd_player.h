// The CD audio player: a thin layer over the MCI CD audio device "cdaudio",
// driven through both MCI interfaces. Command messages open the device once
// at install, stop, open and close the door and close the device at kill;
// command strings start play, closing and reopening the device by name each
// time so that a changed disc is read afresh (the command messages then go
// to the device reopened), and ask for its status. Every operation returns
// the MCI result (0 success) and shows nothing.
#pragma once

#include <cstdint>

#include "frame/gauge_records.h"
#include "platform/windows_api.h"

// The device the command messages go to: taken by cd_open_device, and again
// each time cd_play_track opens the device by name.
extern MCIDEVICEID cd_device_id;
// 1 while the drive's last answer to its mode was "playing"; written only
// by cd_track_callback.
extern std::int32_t cd_playing;
// The last track the drive reported while playing; written only by
// cd_track_callback.
extern std::int32_t cd_current_track;

// Opens the CD audio device and sets its time format to tracks, minutes,
// seconds and frames; a device whose format cannot be set is closed again.
MCIERROR cd_open_device();
// Plays from the start of `track`: 0 plays the disc's last track, and a
// track the disc cannot play falls back to track 1 (the comparison is
// unsigned, so minus one is a very large track). Returns 0, or the error of
// the last play tried.
MCIERROR cd_play_track(std::uint32_t track);
MCIERROR cd_stop();
MCIERROR cd_door_open();
MCIERROR cd_door_close();
MCIERROR cd_close_device();
// The track display's callback, on every update even while hidden: asks the
// drive whether it plays, shows the current track as two digits while the
// radio plays a CD, and starts track 1 whenever the drive is not playing
// while the radio is on, in the CD mode and not paused. Returns
// cd_current_track.
double GAUGE_CALL cd_track_callback(ElementHeader* element);
// Whether the drive holds a disc whose first track is audio.
bool cd_has_audio_disc();

// The CD audio driver behind the MCI device type "cdaudio": the command
// messages on the machine's CD drive, positions in the device's time format
// (milliseconds, MSF or TMSF; MSF after open), 75 frames a second.
//
// Refusals: a drive whose door is open or that holds no disc is not ready
// (MCIERR_DEVICE_NOT_READY) for anything that reads the disc; a position or
// track the disc does not have is out of range (MCIERR_OUTOFRANGE); a data
// track does not play (MCIERR_HARDWARE).
#include <cstdio>

#include "platform/sim/winmm/mci_commands.h"
#include "platform/sim/winmm/mci_devices.h"

namespace winsim {
namespace {

constexpr DWORD common_flags = MCI_NOTIFY | MCI_WAIT;
constexpr std::uint64_t frames_per_second = 75;

struct Msf {
    unsigned minutes, seconds, frames;
};

Msf msf_of(std::uint64_t milliseconds) {
    const std::uint64_t total_seconds = milliseconds / 1000;
    return {static_cast<unsigned>(total_seconds / 60), static_cast<unsigned>(total_seconds % 60),
            static_cast<unsigned>((milliseconds % 1000) * frames_per_second / 1000)};
}

std::uint64_t milliseconds_of(unsigned minutes, unsigned seconds, unsigned frames) {
    return (static_cast<std::uint64_t>(minutes) * 60 + seconds) * 1000 + frames * 1000 / frames_per_second;
}

DWORD pack_msf(std::uint64_t milliseconds) {
    const Msf msf = msf_of(milliseconds);
    return MCI_MAKE_MSF(msf.minutes > 255 ? 255 : msf.minutes, msf.seconds, msf.frames);
}

// A position as the device gives it: packed MSF or TMSF, or milliseconds.
DWORD position_value(const CdDrive& drive, DWORD format, std::uint64_t position) {
    switch (format) {
        case MCI_FORMAT_MSF: return pack_msf(position);
        case MCI_FORMAT_TMSF: {
            const unsigned track = drive.track_at(position);
            const Msf msf = msf_of(position - drive.track_start(track));
            return MCI_MAKE_TMSF(track, msf.minutes > 255 ? 255 : msf.minutes, msf.seconds, msf.frames);
        }
        default: return static_cast<DWORD>(position);
    }
}

// A length: TMSF gives lengths in MSF, as the driver does on Windows.
DWORD length_value(DWORD format, std::uint64_t length) {
    return format == MCI_FORMAT_MILLISECONDS ? static_cast<DWORD>(length) : pack_msf(length);
}

// The disc position a value in the device's time format names; the end of
// the disc is a position too (a play to it ends there).
MCIERROR position_of(const CdDrive& drive, DWORD format, DWORD value, std::uint64_t* position) {
    std::uint64_t at = 0;
    switch (format) {
        case MCI_FORMAT_MSF: {
            if (MCI_MSF_SECOND(value) >= 60 || MCI_MSF_FRAME(value) >= frames_per_second) return MCIERR_OUTOFRANGE;
            at = milliseconds_of(MCI_MSF_MINUTE(value), MCI_MSF_SECOND(value), MCI_MSF_FRAME(value));
            break;
        }
        case MCI_FORMAT_TMSF: {
            const unsigned track = MCI_TMSF_TRACK(value);
            if (track < 1 || track > drive.tracks().size()) return MCIERR_OUTOFRANGE;
            if (MCI_TMSF_SECOND(value) >= 60 || MCI_TMSF_FRAME(value) >= frames_per_second) return MCIERR_OUTOFRANGE;
            const std::uint64_t offset =
                milliseconds_of(MCI_TMSF_MINUTE(value), MCI_TMSF_SECOND(value), MCI_TMSF_FRAME(value));
            if (offset > drive.track_length(track)) return MCIERR_OUTOFRANGE;
            at = drive.track_start(track) + offset;
            break;
        }
        default: at = value;
    }
    if (at > drive.disc_length()) return MCIERR_OUTOFRANGE;
    *position = at;
    return 0;
}

MCIERROR play(WinmmLock& machine, const MciDevice& device, DWORD flags, const MCI_PLAY_PARMS* parameters) {
    if ((flags & ~(common_flags | MCI_FROM | MCI_TO)) != 0) return MCIERR_UNRECOGNIZED_KEYWORD;
    if ((flags & (MCI_FROM | MCI_TO)) != 0 && parameters == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    CdDrive& drive = machine->cd_drive;
    if (!drive.readable()) return MCIERR_DEVICE_NOT_READY;
    const std::uint64_t now = machine.clock_ns();
    std::uint64_t from = drive.position(now), to = drive.disc_length();
    if ((flags & MCI_FROM) != 0)
        if (MCIERROR error = position_of(drive, device.time_format, parameters->dwFrom, &from)) return error;
    if ((flags & MCI_TO) != 0)
        if (MCIERROR error = position_of(drive, device.time_format, parameters->dwTo, &to)) return error;
    if (from > to) return MCIERR_OUTOFRANGE;
    if (from < drive.disc_length() && !drive.tracks()[drive.track_at(from) - 1].audio) return MCIERR_HARDWARE;
    drive.play(from, to, now);
    return 0;
}

MCIERROR seek(WinmmLock& machine, const MciDevice& device, DWORD flags, const MCI_SEEK_PARMS* parameters) {
    const DWORD targets = flags & (MCI_SEEK_TO_START | MCI_SEEK_TO_END | MCI_TO);
    if ((flags & ~(common_flags | targets)) != 0) return MCIERR_UNRECOGNIZED_KEYWORD;
    if (targets == 0) return MCIERR_MISSING_PARAMETER;
    if (targets != MCI_SEEK_TO_START && targets != MCI_SEEK_TO_END && targets != MCI_TO)
        return MCIERR_FLAGS_NOT_COMPATIBLE;
    if (targets == MCI_TO && parameters == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    CdDrive& drive = machine->cd_drive;
    if (!drive.readable()) return MCIERR_DEVICE_NOT_READY;
    std::uint64_t to = targets == MCI_SEEK_TO_END ? drive.disc_length() : 0;
    if (targets == MCI_TO)
        if (MCIERROR error = position_of(drive, device.time_format, parameters->dwTo, &to)) return error;
    drive.seek(to, machine.clock_ns());
    return 0;
}

MCIERROR set(WinmmLock& machine, MciDevice& device, DWORD flags, const MCI_SET_PARMS* parameters) {
    const DWORD doors = flags & (MCI_SET_DOOR_OPEN | MCI_SET_DOOR_CLOSED);
    if ((flags & ~(common_flags | doors | MCI_SET_TIME_FORMAT)) != 0) return MCIERR_UNSUPPORTED_FUNCTION;
    if ((flags & ~common_flags) == 0) return MCIERR_MISSING_PARAMETER;
    if (doors == (MCI_SET_DOOR_OPEN | MCI_SET_DOOR_CLOSED)) return MCIERR_FLAGS_NOT_COMPATIBLE;
    if ((flags & MCI_SET_TIME_FORMAT) != 0) {
        if (parameters == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
        const DWORD format = parameters->dwTimeFormat;
        if (format != MCI_FORMAT_MILLISECONDS && format != MCI_FORMAT_MSF && format != MCI_FORMAT_TMSF)
            return MCIERR_BAD_TIME_FORMAT;
        device.time_format = format;
    }
    if (doors != 0) machine->cd_drive.set_door(doors == MCI_SET_DOOR_OPEN, machine.clock_ns());
    return 0;
}

// A track number of a status query: one the disc has.
MCIERROR status_track(const CdDrive& drive, DWORD flags, const MCI_STATUS_PARMS& parameters, unsigned* track) {
    if ((flags & MCI_TRACK) == 0) return MCIERR_MISSING_PARAMETER;
    if (!drive.readable()) return MCIERR_DEVICE_NOT_READY;
    if (parameters.dwTrack < 1 || parameters.dwTrack > drive.tracks().size()) return MCIERR_OUTOFRANGE;
    *track = static_cast<unsigned>(parameters.dwTrack);
    return 0;
}

MCIERROR status(WinmmLock& machine, const MciDevice& device, DWORD flags, MCI_STATUS_PARMS* parameters) {
    if ((flags & ~(common_flags | MCI_STATUS_ITEM | MCI_TRACK | MCI_STATUS_START)) != 0)
        return MCIERR_UNRECOGNIZED_KEYWORD;
    if (parameters == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    if ((flags & MCI_STATUS_ITEM) == 0) return MCIERR_MISSING_PARAMETER;
    CdDrive& drive = machine->cd_drive;
    const std::uint64_t now = machine.clock_ns();
    const DWORD item = parameters->dwItem;
    const bool with_track = (flags & MCI_TRACK) != 0;
    if (with_track && item != MCI_STATUS_POSITION && item != MCI_STATUS_LENGTH && item != MCI_CDA_STATUS_TYPE_TRACK)
        return MCIERR_FLAGS_NOT_COMPATIBLE;
    if ((flags & MCI_STATUS_START) != 0 && item != MCI_STATUS_POSITION) return MCIERR_FLAGS_NOT_COMPATIBLE;
    DWORD_PTR answer = 0;
    switch (item) {
        case MCI_STATUS_MODE:
            switch (drive.mode(now)) {
                case CdDrive::Mode::not_ready: answer = MCI_MODE_NOT_READY; break;
                case CdDrive::Mode::open: answer = MCI_MODE_OPEN; break;
                case CdDrive::Mode::stopped: answer = MCI_MODE_STOP; break;
                case CdDrive::Mode::playing: answer = MCI_MODE_PLAY; break;
                case CdDrive::Mode::paused: answer = MCI_MODE_PAUSE; break;
            }
            break;
        case MCI_STATUS_MEDIA_PRESENT:
        case MCI_STATUS_READY: answer = drive.readable() ? TRUE : FALSE; break;
        case MCI_STATUS_TIME_FORMAT: answer = device.time_format; break;
        case MCI_STATUS_NUMBER_OF_TRACKS:
            if (!drive.readable()) return MCIERR_DEVICE_NOT_READY;
            answer = drive.tracks().size();
            break;
        case MCI_STATUS_CURRENT_TRACK:
            if (!drive.readable()) return MCIERR_DEVICE_NOT_READY;
            answer = drive.track_at(drive.position(now));
            break;
        case MCI_STATUS_POSITION: {
            std::uint64_t position = 0;
            if (with_track) {
                unsigned track = 0;
                if (MCIERROR error = status_track(drive, flags, *parameters, &track)) return error;
                position = drive.track_start(track);
            } else {
                if (!drive.readable()) return MCIERR_DEVICE_NOT_READY;
                position = (flags & MCI_STATUS_START) != 0 ? 0 : drive.position(now);
            }
            answer = position_value(drive, device.time_format, position);
            break;
        }
        case MCI_STATUS_LENGTH: {
            unsigned track = 0;
            if (with_track) {
                if (MCIERROR error = status_track(drive, flags, *parameters, &track)) return error;
            } else if (!drive.readable()) {
                return MCIERR_DEVICE_NOT_READY;
            }
            answer = length_value(device.time_format, with_track ? drive.track_length(track) : drive.disc_length());
            break;
        }
        case MCI_CDA_STATUS_TYPE_TRACK: {
            unsigned track = 0;
            if (MCIERROR error = status_track(drive, flags, *parameters, &track)) return error;
            answer = drive.tracks()[track - 1].audio ? MCI_CDA_TRACK_AUDIO : MCI_CDA_TRACK_OTHER;
            break;
        }
        default: return MCIERR_UNSUPPORTED_FUNCTION;
    }
    parameters->dwReturn = answer;
    return 0;
}

}  // namespace

std::string mci_position_text(DWORD time_format, DWORD value) {
    char text[32];
    switch (time_format) {
        case MCI_FORMAT_MSF:
            std::snprintf(text, sizeof text, "%02u:%02u:%02u", MCI_MSF_MINUTE(value), MCI_MSF_SECOND(value),
                          MCI_MSF_FRAME(value));
            break;
        case MCI_FORMAT_TMSF:
            std::snprintf(text, sizeof text, "%02u:%02u:%02u:%02u", MCI_TMSF_TRACK(value), MCI_TMSF_MINUTE(value),
                          MCI_TMSF_SECOND(value), MCI_TMSF_FRAME(value));
            break;
        default: std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
    }
    return text;
}

MCIERROR cd_audio_command(WinmmLock& machine, MciDevice& device, UINT message, DWORD flags, void* parameters) {
    CdDrive& drive = machine->cd_drive;
    const std::uint64_t now = machine.clock_ns();
    switch (message) {
        case MCI_PLAY: return play(machine, device, flags, static_cast<const MCI_PLAY_PARMS*>(parameters));
        case MCI_SEEK: return seek(machine, device, flags, static_cast<const MCI_SEEK_PARMS*>(parameters));
        case MCI_SET: return set(machine, device, flags, static_cast<const MCI_SET_PARMS*>(parameters));
        case MCI_STATUS: return status(machine, device, flags, static_cast<MCI_STATUS_PARMS*>(parameters));
        case MCI_STOP:
        case MCI_PAUSE:
        case MCI_RESUME:
            if ((flags & ~common_flags) != 0) return MCIERR_UNRECOGNIZED_KEYWORD;
            // Stopping a drive with nothing to stop does nothing; pausing and resuming need a disc.
            if (message == MCI_STOP) {
                drive.stop(now);
                return 0;
            }
            if (!drive.readable()) return MCIERR_DEVICE_NOT_READY;
            if (message == MCI_PAUSE)
                drive.pause(now);
            else
                drive.resume(now);
            return 0;
        default: return MCIERR_UNSUPPORTED_FUNCTION;
    }
}

}  // namespace winsim

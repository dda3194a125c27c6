#include "radio/cd_player.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "radio/radio_state.h"

constinit MCIDEVICEID cd_device_id = 0;
constinit std::int32_t cd_playing = 0;
constinit std::int32_t cd_current_track = 0;

namespace {

constexpr std::size_t command_text_size = 128;

// One reply buffer per status query, and the play command's text.
constinit char mode_reply[command_text_size] = {};
constinit char current_track_reply[command_text_size] = {};
constinit char track_count_reply[command_text_size] = {};
constinit char track_type_reply[command_text_size] = {};
constinit char open_reply[command_text_size] = {};
constinit char play_command[command_text_size] = {};

// A command string whose answer is not wanted.
MCIERROR send_string(const char* command) { return mciSendStringA(command, nullptr, 0, nullptr); }

MCIERROR send_query(const char* command, char (&reply)[command_text_size]) {
    return mciSendStringA(command, reply, command_text_size, nullptr);
}

// What the track display shows: at most its maximum characters, always ended.
void track_display_print(ElementHeader* element, const char* format, std::int32_t number) {
    auto* display = reinterpret_cast<v700::StringElement*>(element);
    char* text = display->text.host_string_buffer;
    if (text == nullptr) return;
    std::snprintf(text, display->text.max_characters + 1, format, number);
}

void track_display_blank(ElementHeader* element) {
    auto* display = reinterpret_cast<v700::StringElement*>(element);
    char* text = display->text.host_string_buffer;
    if (text == nullptr) return;
    std::snprintf(text, display->text.max_characters + 1, "  ");
}

}  // namespace

MCIERROR cd_open_device() {
    MCI_OPEN_PARMSA open = {};
    open.lpstrDeviceType = "cdaudio";
    const MCIERROR opened = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&open));
    if (opened != 0) return opened;
    cd_device_id = open.wDeviceID;

    MCI_SET_PARMS set = {};
    set.dwTimeFormat = MCI_FORMAT_TMSF;
    const MCIERROR format_set =
        mciSendCommandA(cd_device_id, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set));
    if (format_set != 0) {
        mciSendCommandA(cd_device_id, MCI_CLOSE, 0, 0);
        return format_set;
    }
    return 0;
}

MCIERROR cd_play_track(std::uint32_t track) {
    send_string("stop cdaudio");
    send_string("close cdaudio");
    // The device opened again is the one the command messages go to from
    // now on, and the one the kill closes: its identifier is the open's
    // reply. It differs from the install's when that open failed, or when
    // the system numbers devices afresh; a failed open leaves it as it was.
    if (send_query("open cdaudio", open_reply) == 0) {
        const auto opened = static_cast<MCIDEVICEID>(std::strtoul(open_reply, nullptr, 10));
        if (opened != 0) cd_device_id = opened;
    }
    send_string("set cdaudio time format tmsf");

    // In the TMSF format a number from 1 to 255 is the start of that track.
    std::uint32_t from = track;
    if (track == 0) {
        from = send_query("status cdaudio number of tracks", track_count_reply) == 0
                   ? static_cast<std::uint32_t>(std::atoi(track_count_reply))
                   : 1;
    }
    std::snprintf(play_command, sizeof play_command, "play cdaudio from %u", static_cast<unsigned>(from));
    if (send_string(play_command) == 0) return 0;
    return send_string("play cdaudio from 1");
}

MCIERROR cd_stop() { return mciSendCommandA(cd_device_id, MCI_STOP, 0, 0); }

MCIERROR cd_door_open() { return mciSendCommandA(cd_device_id, MCI_SET, MCI_SET_DOOR_OPEN, 0); }

MCIERROR cd_door_close() { return mciSendCommandA(cd_device_id, MCI_SET, MCI_SET_DOOR_CLOSED, 0); }

MCIERROR cd_close_device() { return mciSendCommandA(cd_device_id, MCI_CLOSE, 0, 0); }

double GAUGE_CALL cd_track_callback(ElementHeader* element) {
    cd_playing = send_query("status cdaudio mode", mode_reply) == 0 && std::strcmp(mode_reply, "playing") == 0;

    if (radio_mode != radio_mode_cd || power_on == 0 || paused == 1) {
        track_display_blank(element);
    } else if (cd_playing == 1) {
        if (send_query("status cdaudio current track", current_track_reply) == 0)
            cd_current_track = std::atoi(current_track_reply);
        track_display_print(element, "%02d", cd_current_track);
    } else if (send_string("status cdaudio media present") == 0) {
        // The drive is not playing though the radio should be: whatever the
        // disc, start again from track 1.
        cd_play_track(1);
        track_display_blank(element);
    }
    return cd_current_track;
}

bool cd_has_audio_disc() {
    track_type_reply[0] = '\0';
    send_query("status cdaudio type track 1", track_type_reply);
    return std::strcmp(track_type_reply, "audio") == 0;
}

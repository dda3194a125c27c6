// mciSendStringA: the MCI command-string interface. A command text is parsed
// once into the command message it stands for (verb, device name, keywords
// as flags and a parameter record) and run on the same devices as
// mciSendCommandA; the reply text is made from what the message returned.
//
// Commands: open, close, play, stop, pause, resume, seek, set, status, each
// with "wait" and "notify" (taken, no notification is posted). A device
// name that is no open device's alias but names the type "cdaudio" is
// opened for the one command and closed after it (auto-open), as Windows
// does; "close all" closes every device.
#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/include/winmm.h"
#include "platform/sim/machine/ansi_text.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/winmm/mci_commands.h"
#include "platform/sim/winmm/mci_devices.h"

namespace winsim {
namespace {

std::string lower(std::string word) {
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return word;
}

// Words separated by blanks; double quotes keep blanks inside a word.
MCIERROR split(const char* text, std::vector<std::string>* words) {
    std::string word;
    bool in_word = false, quoted = false;
    for (const char* c = text; *c != '\0'; ++c) {
        if (quoted) {
            if (*c == '"')
                quoted = false;
            else
                word += *c;
        } else if (*c == '"') {
            quoted = in_word = true;
        } else if (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') {
            if (in_word) words->push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += *c;
            in_word = true;
        }
    }
    if (quoted) return MCIERR_NO_CLOSING_QUOTE;
    if (in_word) words->push_back(word);
    return 0;
}

// A number: decimal, or colon-separated bytes (minutes:seconds:frames,
// track:minutes:seconds:frames) packed low byte first.
bool parse_number(const std::string& word, DWORD* value) {
    if (word.empty()) return false;
    std::uint64_t packed = 0, part = 0;
    unsigned shift = 0, digits = 0;
    const bool colons = word.find(':') != std::string::npos;
    for (char c : word + (colons ? ":" : "")) {
        if (c == ':') {
            if (part > 255 || shift > 24) return false;
            packed |= part << shift;
            shift += 8;
            part = 0;
            continue;
        }
        if (c < '0' || c > '9' || ++digits > 10) return false;
        part = part * 10 + static_cast<unsigned>(c - '0');
    }
    if (!colons) packed = part;
    if (packed > 0xFFFFFFFFu) return false;
    *value = static_cast<DWORD>(packed);
    return true;
}

// One command text as its command message.
struct StringCommand {
    std::string verb;
    std::string device;  // ANSI, as written
    UINT message = 0;
    DWORD flags = 0;
    std::string type, alias;  // ANSI texts the open record points at
    MCI_OPEN_PARMSA open{};
    MCI_PLAY_PARMS play{};
    MCI_SEEK_PARMS seek{};
    MCI_SET_PARMS set{};
    MCI_STATUS_PARMS status{};
    MCI_GENERIC_PARMS generic{};

    void* parameters() {
        switch (message) {
            case MCI_OPEN: return &open;
            case MCI_PLAY: return &play;
            case MCI_SEEK: return &seek;
            case MCI_SET: return &set;
            case MCI_STATUS: return &status;
            default: return &generic;
        }
    }
};

struct Verb {
    const char* name;
    UINT message;
};
constexpr Verb verbs[] = {{"open", MCI_OPEN},   {"close", MCI_CLOSE},   {"play", MCI_PLAY},
                          {"stop", MCI_STOP},   {"pause", MCI_PAUSE},   {"resume", MCI_RESUME},
                          {"seek", MCI_SEEK},   {"set", MCI_SET},       {"status", MCI_STATUS}};

struct StatusItem {
    std::vector<const char*> words;
    DWORD item;
};
const std::vector<StatusItem>& status_items() {
    static const std::vector<StatusItem> items = {
        {{"mode"}, MCI_STATUS_MODE},
        {{"media", "present"}, MCI_STATUS_MEDIA_PRESENT},
        {{"number", "of", "tracks"}, MCI_STATUS_NUMBER_OF_TRACKS},
        {{"current", "track"}, MCI_STATUS_CURRENT_TRACK},
        {{"position"}, MCI_STATUS_POSITION},
        {{"length"}, MCI_STATUS_LENGTH},
        {{"type"}, MCI_CDA_STATUS_TYPE_TRACK},
        {{"time", "format"}, MCI_STATUS_TIME_FORMAT},
        {{"ready"}, MCI_STATUS_READY},
    };
    return items;
}

class Parser {
public:
    Parser(std::vector<std::string> words, StringCommand& command) : words_(std::move(words)), command_(command) {}

    MCIERROR parse() {
        if (words_.empty()) return MCIERR_MISSING_COMMAND_STRING;
        command_.verb = lower(words_[0]);
        for (const Verb& verb : verbs)
            if (command_.verb == verb.name) command_.message = verb.message;
        if (command_.message == 0) return MCIERR_UNRECOGNIZED_COMMAND;
        if (words_.size() < 2) return MCIERR_MISSING_DEVICE_NAME;
        command_.device = words_[1];
        at_ = 2;
        while (at_ < words_.size()) {
            if (take({"notify"})) {
                command_.flags |= MCI_NOTIFY;
            } else if (take({"wait"})) {
                command_.flags |= MCI_WAIT;
            } else if (MCIERROR error = keyword()) {
                return error;
            }
        }
        if (command_.message == MCI_STATUS && (command_.flags & MCI_STATUS_ITEM) == 0) return MCIERR_MISSING_PARAMETER;
        if (command_.message == MCI_STATUS && command_.status.dwItem == MCI_CDA_STATUS_TYPE_TRACK &&
            (command_.flags & MCI_TRACK) == 0)
            return MCIERR_MISSING_PARAMETER;
        return 0;
    }

private:
    // The words from the current one on are these (without regard to case): they are taken.
    bool take(std::initializer_list<const char*> expected) {
        std::size_t n = at_;
        for (const char* word : expected) {
            if (n >= words_.size() || lower(words_[n]) != word) return false;
            ++n;
        }
        at_ = n;
        return true;
    }

    MCIERROR number(DWORD* value) {
        if (at_ >= words_.size() || !parse_number(words_[at_], value)) return MCIERR_BAD_INTEGER;
        ++at_;
        return 0;
    }

    MCIERROR flag(DWORD flag) {
        if ((command_.flags & flag) != 0) return MCIERR_DUPLICATE_FLAGS;
        command_.flags |= flag;
        return 0;
    }

    MCIERROR keyword() {
        switch (command_.message) {
            case MCI_OPEN:
                if (take({"type"})) {
                    if (at_ >= words_.size()) return MCIERR_MISSING_STRING_ARGUMENT;
                    command_.type = words_[at_++];
                    return flag(MCI_OPEN_TYPE);
                }
                if (take({"alias"})) {
                    if (at_ >= words_.size()) return MCIERR_MISSING_STRING_ARGUMENT;
                    command_.alias = words_[at_++];
                    return flag(MCI_OPEN_ALIAS);
                }
                if (take({"shareable"})) return flag(MCI_OPEN_SHAREABLE);
                break;
            case MCI_PLAY:
                if (take({"from"})) {
                    if (MCIERROR error = flag(MCI_FROM)) return error;
                    return number(&command_.play.dwFrom);
                }
                if (take({"to"})) {
                    if (MCIERROR error = flag(MCI_TO)) return error;
                    return number(&command_.play.dwTo);
                }
                break;
            case MCI_SEEK:
                if (take({"to", "start"})) return flag(MCI_SEEK_TO_START);
                if (take({"to", "end"})) return flag(MCI_SEEK_TO_END);
                if (take({"to"})) {
                    if (MCIERROR error = flag(MCI_TO)) return error;
                    return number(&command_.seek.dwTo);
                }
                break;
            case MCI_SET:
                if (take({"door", "open"})) return flag(MCI_SET_DOOR_OPEN);
                if (take({"door", "closed"})) return flag(MCI_SET_DOOR_CLOSED);
                if (take({"time", "format"})) {
                    if (MCIERROR error = flag(MCI_SET_TIME_FORMAT)) return error;
                    if (take({"tmsf"})) command_.set.dwTimeFormat = MCI_FORMAT_TMSF;
                    else if (take({"msf"})) command_.set.dwTimeFormat = MCI_FORMAT_MSF;
                    else if (take({"milliseconds"}) || take({"ms"})) command_.set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
                    else return MCIERR_BAD_TIME_FORMAT;
                    return 0;
                }
                break;
            case MCI_STATUS:
                if (take({"track"})) {
                    if (MCIERROR error = flag(MCI_TRACK)) return error;
                    return number(&command_.status.dwTrack);
                }
                if (take({"start", "position"})) {
                    if (MCIERROR error = flag(MCI_STATUS_START)) return error;
                    command_.status.dwItem = MCI_STATUS_POSITION;
                    return flag(MCI_STATUS_ITEM);
                }
                for (const StatusItem& item : status_items()) {
                    std::size_t n = at_;
                    bool all = true;
                    for (const char* word : item.words) all = all && n < words_.size() && lower(words_[n++]) == word;
                    if (!all) continue;
                    at_ = n;
                    command_.status.dwItem = item.item;
                    return flag(MCI_STATUS_ITEM);
                }
                break;
            default: break;
        }
        return MCIERR_UNRECOGNIZED_KEYWORD;
    }

    std::vector<std::string> words_;
    StringCommand& command_;
    std::size_t at_ = 0;
};

const char* mode_text(DWORD_PTR mode) {
    switch (mode) {
        case MCI_MODE_NOT_READY: return "not ready";
        case MCI_MODE_STOP: return "stopped";
        case MCI_MODE_PLAY: return "playing";
        case MCI_MODE_RECORD: return "recording";
        case MCI_MODE_SEEK: return "seeking";
        case MCI_MODE_PAUSE: return "paused";
        case MCI_MODE_OPEN: return "open";
    }
    return "";
}

const char* time_format_text(DWORD_PTR format) {
    switch (format) {
        case MCI_FORMAT_MILLISECONDS: return "milliseconds";
        case MCI_FORMAT_MSF: return "msf";
        case MCI_FORMAT_TMSF: return "tmsf";
    }
    return "";
}

// The reply text of a command that succeeded.
std::string reply_of(const StringCommand& command, DWORD time_format) {
    if (command.message == MCI_OPEN) return std::to_string(command.open.wDeviceID);
    if (command.message != MCI_STATUS) return {};
    const DWORD_PTR value = command.status.dwReturn;
    switch (command.status.dwItem) {
        case MCI_STATUS_MODE: return mode_text(value);
        case MCI_STATUS_MEDIA_PRESENT:
        case MCI_STATUS_READY: return value != 0 ? "true" : "false";
        case MCI_STATUS_TIME_FORMAT: return time_format_text(value);
        case MCI_STATUS_POSITION: return mci_position_text(time_format, static_cast<DWORD>(value));
        case MCI_STATUS_LENGTH:
            return mci_position_text(time_format == MCI_FORMAT_TMSF ? MCI_FORMAT_MSF : time_format,
                                     static_cast<DWORD>(value));
        case MCI_CDA_STATUS_TYPE_TRACK: return value == MCI_CDA_TRACK_AUDIO ? "audio" : "other";
        default: return std::to_string(value);
    }
}

// Runs a parsed command on the machine's devices; `reply` gets its answer.
MCIERROR run(StringCommand& command, std::string* reply) {
    WinmmLock machine;
    MCIDEVICEID id = 0;
    bool opened_for_command = false;
    if (command.message == MCI_OPEN) {
        const bool typed = (command.flags & MCI_OPEN_TYPE) != 0;
        // "open cdaudio": the name is the type; "open D: type cdaudio": the name is the element.
        if (!typed) command.type = command.device;
        else command.flags |= MCI_OPEN_ELEMENT;
        command.flags |= MCI_OPEN_TYPE;
        command.open.lpstrDeviceType = command.type.c_str();
        command.open.lpstrElementName = typed ? command.device.c_str() : nullptr;
        command.open.lpstrAlias = command.alias.empty() ? nullptr : command.alias.c_str();
    } else if (command.message == MCI_CLOSE && lower(command.device) == "all") {
        id = MCI_ALL_DEVICE_ID;
    } else if (MciDevice* device = machine->mci.find(ansi_to_utf8(command.device))) {
        id = device->id;
    } else if (command.message != MCI_CLOSE && is_cd_audio_type(ansi_to_utf8(command.device))) {
        if ((command.flags & MCI_NOTIFY) != 0) return MCIERR_NOTIFY_ON_AUTO_OPEN;
        MCI_OPEN_PARMSA open{};
        open.lpstrDeviceType = command.device.c_str();
        if (MCIERROR error = mci_command(machine, 0, MCI_OPEN, MCI_OPEN_TYPE, &open)) return error;
        id = open.wDeviceID;
        opened_for_command = true;
    } else {
        return MCIERR_INVALID_DEVICE_NAME;
    }

    const MCIERROR error = mci_command(machine, id, command.message, command.flags, command.parameters());
    if (error == 0) {
        const MCIDEVICEID answering = command.message == MCI_OPEN ? command.open.wDeviceID : id;
        const MciDevice* device = machine->mci.find(answering);
        *reply = reply_of(command, device != nullptr ? device->time_format : MCI_FORMAT_MSF);
    }
    if (opened_for_command) machine->mci.remove(id);
    return error;
}

}  // namespace
}  // namespace winsim

namespace arg = winsim::arg;

extern "C" {

MCIERROR WINAPI mciSendStringA(LPCSTR command, LPSTR return_string, UINT return_length, HWND callback) {
    winsim::Call call("mciSendStringA", {arg::text(command), arg::number(return_length), arg::handle(callback)},
                      winsim::Errors::own);
    // A failed command answers an empty text.
    auto fail = [&](MCIERROR error) {
        if (return_string != nullptr && return_length > 0) return_string[0] = '\0';
        return call.fails(error, error);
    };
    if (call.injected())
        return fail(call.planned_error() != 0 ? static_cast<MCIERROR>(call.planned_error()) : MCIERR_INTERNAL);
    if (command == nullptr) return fail(MCIERR_MISSING_COMMAND_STRING);

    std::vector<std::string> words;
    if (MCIERROR error = winsim::split(command, &words)) return fail(error);
    winsim::StringCommand parsed;
    if (MCIERROR error = winsim::Parser(std::move(words), parsed).parse()) return fail(error);
    std::string reply;
    if (MCIERROR error = winsim::run(parsed, &reply)) return fail(error);

    if (return_string != nullptr) {
        if (reply.size() + 1 > return_length) return fail(MCIERR_PARAM_OVERFLOW);
        std::memcpy(return_string, reply.c_str(), reply.size() + 1);
    }
    return call.returns(static_cast<MCIERROR>(0), {arg::number(0), arg::text(reply.c_str())});
}

}  // extern "C"

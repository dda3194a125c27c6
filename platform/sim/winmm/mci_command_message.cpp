// mciSendCommandA: the MCI command-message interface, on the devices that
// the string interface shares (mci_devices.h). The journal names the
// message and its flags and lists the fields of the parameter record that
// the flags make meaningful.
#include <string>

#include "platform/sim/include/winmm.h"
#include "platform/sim/machine/ansi_text.h"
#include "platform/sim/machine/call.h"
#include "platform/sim/winmm/mci_commands.h"
#include "platform/sim/winmm/mci_devices.h"

namespace winsim {
namespace {

struct Name {
    DWORD value;
    const char* name;
};

constexpr Name messages[] = {
    {MCI_OPEN, "MCI_OPEN"},     {MCI_CLOSE, "MCI_CLOSE"},   {MCI_PLAY, "MCI_PLAY"},     {MCI_SEEK, "MCI_SEEK"},
    {MCI_STOP, "MCI_STOP"},     {MCI_PAUSE, "MCI_PAUSE"},   {MCI_INFO, "MCI_INFO"},     {MCI_GETDEVCAPS, "MCI_GETDEVCAPS"},
    {MCI_SET, "MCI_SET"},       {MCI_STATUS, "MCI_STATUS"}, {MCI_RESUME, "MCI_RESUME"}, {MCI_SYSINFO, "MCI_SYSINFO"},
};

std::string hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%lX", static_cast<unsigned long>(value));
    return text;
}

std::string message_name(UINT message) {
    for (const Name& name : messages)
        if (name.value == message) return name.name;
    return hex(message);
}

// The flags by name, joined with '|'; bits without a name for this message in hex.
std::string flag_names(UINT message, DWORD flags) {
    static const Name common[] = {{MCI_NOTIFY, "MCI_NOTIFY"}, {MCI_WAIT, "MCI_WAIT"}};
    static const Name open[] = {{MCI_OPEN_SHAREABLE, "MCI_OPEN_SHAREABLE"}, {MCI_OPEN_ELEMENT, "MCI_OPEN_ELEMENT"},
                                {MCI_OPEN_ALIAS, "MCI_OPEN_ALIAS"},         {MCI_OPEN_ELEMENT_ID, "MCI_OPEN_ELEMENT_ID"},
                                {MCI_OPEN_TYPE_ID, "MCI_OPEN_TYPE_ID"},     {MCI_OPEN_TYPE, "MCI_OPEN_TYPE"}};
    static const Name play[] = {{MCI_FROM, "MCI_FROM"}, {MCI_TO, "MCI_TO"}};
    static const Name seek[] = {{MCI_TO, "MCI_TO"}, {MCI_SEEK_TO_START, "MCI_SEEK_TO_START"},
                                {MCI_SEEK_TO_END, "MCI_SEEK_TO_END"}};
    static const Name set[] = {{MCI_SET_DOOR_OPEN, "MCI_SET_DOOR_OPEN"}, {MCI_SET_DOOR_CLOSED, "MCI_SET_DOOR_CLOSED"},
                               {MCI_SET_TIME_FORMAT, "MCI_SET_TIME_FORMAT"}, {MCI_SET_AUDIO, "MCI_SET_AUDIO"},
                               {MCI_SET_ON, "MCI_SET_ON"}, {MCI_SET_OFF, "MCI_SET_OFF"}};
    static const Name status[] = {{MCI_TRACK, "MCI_TRACK"}, {MCI_STATUS_ITEM, "MCI_STATUS_ITEM"},
                                  {MCI_STATUS_START, "MCI_STATUS_START"}};
    std::string text;
    auto add = [&](const Name* names, std::size_t count) {
        for (std::size_t n = 0; n < count; ++n) {
            if ((flags & names[n].value) == 0) continue;
            text += (text.empty() ? "" : "|") + std::string(names[n].name);
            flags &= ~names[n].value;
        }
    };
    add(common, std::size(common));
    switch (message) {
        case MCI_OPEN: add(open, std::size(open)); break;
        case MCI_PLAY: add(play, std::size(play)); break;
        case MCI_SEEK: add(seek, std::size(seek)); break;
        case MCI_SET: add(set, std::size(set)); break;
        case MCI_STATUS: add(status, std::size(status)); break;
        default: break;
    }
    if (flags != 0) text += (text.empty() ? "" : "|") + hex(flags);
    return text.empty() ? "0" : text;
}

std::string quoted(const char* ansi) { return arg::text(ansi).shown; }

// The record's fields that the flags make meaningful, "{...}", or the
// record's address when they make none.
std::string record_fields(UINT message, DWORD flags, DWORD_PTR parameters) {
    const void* record = reinterpret_cast<const void*>(parameters);
    if (record == nullptr) return "NULL";
    std::string fields;
    auto add = [&](const std::string& field) { fields += (fields.empty() ? "" : ", ") + field; };
    switch (message) {
        case MCI_OPEN: {
            const auto* open = static_cast<const MCI_OPEN_PARMSA*>(record);
            if ((flags & MCI_OPEN_TYPE_ID) != 0)
                add("type " + std::to_string(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(open->lpstrDeviceType))));
            else if ((flags & MCI_OPEN_TYPE) != 0)
                add("type " + quoted(open->lpstrDeviceType));
            if ((flags & MCI_OPEN_ELEMENT) != 0) add("element " + quoted(open->lpstrElementName));
            if ((flags & MCI_OPEN_ALIAS) != 0) add("alias " + quoted(open->lpstrAlias));
            break;
        }
        case MCI_PLAY: {
            const auto* play = static_cast<const MCI_PLAY_PARMS*>(record);
            if ((flags & MCI_FROM) != 0) add("from " + std::to_string(play->dwFrom));
            if ((flags & MCI_TO) != 0) add("to " + std::to_string(play->dwTo));
            break;
        }
        case MCI_SEEK:
            if ((flags & MCI_TO) != 0) add("to " + std::to_string(static_cast<const MCI_SEEK_PARMS*>(record)->dwTo));
            break;
        case MCI_SET:
            if ((flags & MCI_SET_TIME_FORMAT) != 0)
                add("time format " + std::to_string(static_cast<const MCI_SET_PARMS*>(record)->dwTimeFormat));
            break;
        case MCI_STATUS: {
            const auto* status = static_cast<const MCI_STATUS_PARMS*>(record);
            if ((flags & MCI_STATUS_ITEM) != 0) add("item " + std::to_string(status->dwItem));
            if ((flags & MCI_TRACK) != 0) add("track " + std::to_string(status->dwTrack));
            break;
        }
        default: break;
    }
    return fields.empty() ? arg::handle(record).shown : "{" + fields + "}";
}

// What the message gave back in its record.
std::string answer_fields(UINT message, DWORD_PTR parameters) {
    if (parameters == 0) return {};
    if (message == MCI_OPEN)
        return "{device " + std::to_string(reinterpret_cast<const MCI_OPEN_PARMSA*>(parameters)->wDeviceID) + "}";
    if (message == MCI_STATUS)
        return "{return " + std::to_string(reinterpret_cast<const MCI_STATUS_PARMS*>(parameters)->dwReturn) + "}";
    return {};
}

}  // namespace
}  // namespace winsim

namespace arg = winsim::arg;

extern "C" {

MCIERROR WINAPI mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR parameters) {
    const auto flag_word = static_cast<DWORD>(flags);
    winsim::Call call("mciSendCommandA",
                      {arg::number(device), arg::literal(winsim::message_name(message)),
                       arg::literal(winsim::flag_names(message, flag_word)),
                       arg::literal(winsim::record_fields(message, flag_word, parameters))},
                      winsim::Errors::own);
    if (call.injected()) {
        const auto error = call.planned_error() != 0 ? static_cast<MCIERROR>(call.planned_error()) : MCIERR_INTERNAL;
        return call.fails(error, error);
    }
    MCIERROR error = 0;
    {
        winsim::WinmmLock machine;
        error = winsim::mci_command(machine, device, message, flag_word, reinterpret_cast<void*>(parameters));
    }
    if (error != 0) return call.fails(error, error);
    const std::string answer = winsim::answer_fields(message, parameters);
    if (answer.empty()) return call.returns(static_cast<MCIERROR>(0));
    return call.returns(static_cast<MCIERROR>(0), {arg::number(0), arg::literal(answer)});
}

}  // extern "C"

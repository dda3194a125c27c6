// The table of open MCI devices, and the messages every device takes the
// same way: MCI_OPEN makes a device, MCI_CLOSE ends it; every other message
// goes to the device's driver.
#include "platform/sim/winmm/mci_devices.h"

#include "platform/sim/machine/ansi_text.h"
#include "platform/sim/winmm/mci_commands.h"

namespace winsim {
namespace {

constexpr DWORD common_flags = MCI_NOTIFY | MCI_WAIT;

MCIERROR open_device(WinmmLock& machine, DWORD flags, MCI_OPEN_PARMSA* open) {
    if (open == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    const DWORD known = common_flags | MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS |
                        MCI_OPEN_SHAREABLE | MCI_OPEN_ELEMENT_ID;
    if ((flags & ~known) != 0) return MCIERR_UNRECOGNIZED_KEYWORD;
    if ((flags & MCI_OPEN_ELEMENT_ID) != 0) return MCIERR_UNSUPPORTED_FUNCTION;
    if ((flags & MCI_OPEN_TYPE) != 0 && (flags & MCI_OPEN_TYPE_ID) != 0) return MCIERR_FLAGS_NOT_COMPATIBLE;

    std::string type;
    if ((flags & MCI_OPEN_TYPE_ID) != 0) {
        // The type's number in the low word of the type field.
        const auto number = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(open->lpstrDeviceType));
        if (number != MCI_DEVTYPE_CD_AUDIO) return MCIERR_INVALID_DEVICE_NAME;
        type = "cdaudio";
    } else if ((flags & MCI_OPEN_TYPE) != 0) {
        if (open->lpstrDeviceType == nullptr) return MCIERR_MISSING_STRING_ARGUMENT;
        type = ansi_to_utf8(open->lpstrDeviceType);
        if (!is_cd_audio_type(type)) return MCIERR_INVALID_DEVICE_NAME;
    } else {
        // Without a type, the element's file extension would choose one: no file device is simulated.
        return (flags & MCI_OPEN_ELEMENT) != 0 ? MCIERR_EXTENSION_NOT_FOUND : MCIERR_MISSING_DEVICE_NAME;
    }
    std::string element;
    if ((flags & MCI_OPEN_ELEMENT) != 0) {
        if (open->lpstrElementName == nullptr) return MCIERR_MISSING_STRING_ARGUMENT;
        element = ansi_to_utf8(open->lpstrElementName);
    }
    std::string alias = element.empty() ? type : element;
    if ((flags & MCI_OPEN_ALIAS) != 0) {
        if (open->lpstrAlias == nullptr) return MCIERR_MISSING_STRING_ARGUMENT;
        alias = ansi_to_utf8(open->lpstrAlias);
        if (machine->mci.find(alias) != nullptr) return MCIERR_DUPLICATE_ALIAS;
    } else if (machine->mci.find(alias) != nullptr) {
        return MCIERR_DEVICE_OPEN;
    }

    // The driver loads only where there is a drive for it.
    if (!machine->cd_drive.installed()) return MCIERR_CANNOT_LOAD_DRIVER;
    open->wDeviceID = machine->mci.add(alias).id;
    return 0;
}

MCIERROR close_device(WinmmLock& machine, MCIDEVICEID id, DWORD flags) {
    if ((flags & ~common_flags) != 0) return MCIERR_UNRECOGNIZED_KEYWORD;
    if (id == MCI_ALL_DEVICE_ID) {
        machine->mci.clear();
        return 0;
    }
    return machine->mci.remove(id) ? 0 : MCIERR_INVALID_DEVICE_ID;
}

}  // namespace

bool is_cd_audio_type(std::string_view type) { return same_without_case(type, "cdaudio"); }

MciDevice& MciDevices::add(std::string alias) {
    MCIDEVICEID id = 1;
    while (devices_.count(id) != 0) ++id;
    MciDevice& device = devices_[id];
    device.id = id;
    device.alias = std::move(alias);
    return device;
}

MciDevice* MciDevices::find(MCIDEVICEID id) {
    auto found = devices_.find(id);
    return found != devices_.end() ? &found->second : nullptr;
}

MciDevice* MciDevices::find(std::string_view alias) {
    for (auto& [id, device] : devices_)
        if (same_without_case(device.alias, alias)) return &device;
    return nullptr;
}

MCIERROR mci_command(WinmmLock& machine, MCIDEVICEID id, UINT message, DWORD flags, void* parameters) {
    if (message == MCI_OPEN) return open_device(machine, flags, static_cast<MCI_OPEN_PARMSA*>(parameters));
    if (message == MCI_CLOSE) return close_device(machine, id, flags);
    MciDevice* device = machine->mci.find(id);
    if (device == nullptr) return MCIERR_INVALID_DEVICE_ID;
    return cd_audio_command(machine, *device, message, flags, parameters);
}

}  // namespace winsim

// The Windows build's machine for a conformance case: what the Wine prefix
// has. The case's folder is a new folder in the temporary folder; devices
// the prefix lacks make the case skip.
#include <filesystem>
#include <string>

#include "platform/conformance/conformance_fixture.h"

namespace conformance::machine {

std::string begin_case(std::string* reason) {
    char temp[MAX_PATH] = {};
    const DWORD length = GetTempPathA(sizeof temp, temp);
    if (length == 0 || length >= sizeof temp) {
        *reason = "GetTempPathA gives no temporary folder";
        return {};
    }
    static unsigned cases = 0;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string folder = std::string(temp) + "conformance-" + std::to_string(GetCurrentProcessId()) + "-" +
                                   std::to_string(++cases);
        if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
    }
    *reason = std::string("cannot make a folder in ") + temp;
    return {};
}

void end_case(const std::string& folder) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

bool provide_cd(const std::vector<std::uint32_t>&, std::string* reason) {
    *reason = "the Wine prefix has no CD drive with an audio disc";
    return false;
}

bool provide_no_cd(std::string* reason) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const char root[] = {letter, ':', '\\', '\0'};
        if (GetDriveTypeA(root) == DRIVE_CDROM) {
            *reason = std::string("the Wine prefix has a CD drive, ") + root;
            return false;
        }
    }
    return true;
}

// The mixer Wine's audio driver gives, when it has a CD audio line (the
// case then looks for the line's volume control itself).
bool provide_mixer_with_cd_volume(std::string* reason) {
    HMIXER mixer = nullptr;
    if (mixerGetNumDevs() == 0 || mixerOpen(&mixer, 0, 0, 0, 0) != MMSYSERR_NOERROR) {
        *reason = "the Wine prefix has no mixer";
        return false;
    }
    MIXERLINEA line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC;
    const MMRESULT found =
        mixerGetLineInfoA(reinterpret_cast<HMIXEROBJ>(mixer), &line, MIXER_GETLINEINFOF_COMPONENTTYPE);
    mixerClose(mixer);
    if (found != MMSYSERR_NOERROR) {
        *reason = "the Wine prefix's mixer has no CD audio line (error " + std::to_string(found) + ")";
        return false;
    }
    return true;
}

}  // namespace conformance::machine

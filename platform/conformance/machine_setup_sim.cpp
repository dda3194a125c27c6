// The Linux build's machine for a conformance case: the simulated machine,
// reset, with drive D: mapped onto a new host folder, D:\Temp as the
// temporary folder and the case's folder D:\Case; the devices a case asks
// for are set up on it.
#include <cstdlib>
#include <filesystem>

#include "platform/conformance/conformance_fixture.h"
#include "platform/sim/machine/machine.h"

namespace conformance::machine {
namespace {

winsim::Machine& simulated() { return winsim::Machine::instance(); }

// The host folder behind D: while a case runs.
std::filesystem::path& drive_root() {
    static std::filesystem::path root;
    return root;
}

}  // namespace

std::string begin_case(std::string* reason) {
    std::string pattern = (std::filesystem::temp_directory_path() / "winsim-conformance-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        *reason = "cannot make a host folder from " + pattern;
        return {};
    }
    drive_root() = std::filesystem::canonical(pattern);
    simulated().reset();
    if (!simulated().map_drive('D', drive_root().string(), reason)) return {};
    std::filesystem::create_directory(drive_root() / "Temp");
    std::filesystem::create_directory(drive_root() / "Case");
    simulated().set_temp_path("D:\\Temp");
    return "D:\\Case";
}

void end_case(const std::string&) {
    simulated().reset();
    std::error_code error;
    std::filesystem::remove_all(drive_root(), error);
    drive_root().clear();
}

bool provide_cd(const std::vector<std::uint32_t>& track_seconds, std::string*) {
    std::vector<winsim::CdTrack> tracks;
    for (std::uint32_t seconds : track_seconds) tracks.push_back({seconds * 1000, true});
    simulated().insert_cd(tracks);
    return true;
}

// A reset machine has no CD drive.
bool provide_no_cd(std::string*) { return true; }

bool provide_mixer_with_cd_volume(std::string*) {
    simulated().set_mixer({winsim::MixerKind::cd_volume, 0, 65535, 65535});
    return true;
}

}  // namespace conformance::machine

#include "host/serve/radio_devices.h"

#include <cmath>

#include "host/host_error.h"
#include "host/script/script_words.h"
#include "platform/sim/machine/machine.h"

namespace host::serve {

void apply_device_line(const std::vector<std::string>& words) {
    winsim::Machine& machine = winsim::Machine::instance();
    if (words.empty()) throw HostError("no device line");
    const std::string& command = words[0];
    const std::vector<std::string> args(words.begin() + 1, words.end());
    if (command == "cd-drive") {
        if (args.size() != 1) throw HostError("usage: cd-drive none|empty|data");
        if (args[0] == "none" || args[0] == "empty") machine.set_cd_drive(args[0] == "empty");
        else if (args[0] == "data") machine.insert_cd({winsim::CdTrack{600000, false}});
        else throw HostError("usage: cd-drive none|empty|data");
    } else if (command == "cd-disc") {
        if (args.empty() || args.size() > 99) throw HostError("a disc holds 1 to 99 tracks");
        std::vector<winsim::CdTrack> tracks;
        for (const std::string& word : args) {
            const auto milliseconds = static_cast<std::uint32_t>(std::llround(script::parse_seconds(word, 0) * 1000.0));
            if (milliseconds == 0) throw HostError("a track lasts more than 0 seconds, found " + word);
            tracks.push_back({milliseconds, true});
        }
        machine.insert_cd(std::move(tracks));
    } else if (command == "cd-door") {
        if (args.size() != 1 || (args[0] != "open" && args[0] != "closed")) throw HostError("usage: cd-door open|closed");
        if (!machine.cd_drive().installed) throw HostError("the machine has no CD drive");
        machine.set_cd_door(args[0] == "open");
    } else if (command == "cd-eject") {
        if (!args.empty()) throw HostError("cd-eject takes nothing");
        if (!machine.cd_drive().installed) throw HostError("the machine has no CD drive");
        machine.eject_cd();
    } else if (command == "mixer") {
        if (args.empty()) throw HostError("usage: mixer none|no-cd-line|no-volume|volume [MIN MAX [VALUE]]");
        winsim::MixerSetup setup;
        if (args[0] == "none") setup.kind = winsim::MixerKind::none;
        else if (args[0] == "no-cd-line") setup.kind = winsim::MixerKind::no_cd_line;
        else if (args[0] == "no-volume") setup.kind = winsim::MixerKind::no_cd_volume;
        else if (args[0] == "volume") setup.kind = winsim::MixerKind::cd_volume;
        else throw HostError("unknown mixer \"" + args[0] + "\" (none, no-cd-line, no-volume or volume)");
        if (args.size() > 1) {
            if (setup.kind != winsim::MixerKind::cd_volume || args.size() == 2 || args.size() > 4)
                throw HostError("only mixer volume takes bounds, MIN and MAX together");
            setup.minimum = static_cast<std::uint32_t>(script::parse_integer(args[1], 0, "the minimum", 0, 0xFFFFFFFFLL));
            setup.maximum = static_cast<std::uint32_t>(script::parse_integer(args[2], 0, "the maximum", 0, 0xFFFFFFFFLL));
            if (setup.minimum > setup.maximum) throw HostError("the mixer's minimum is above its maximum");
            setup.value = args.size() == 4 ? static_cast<std::uint32_t>(script::parse_integer(
                                                 args[3], 0, "the value", setup.minimum, setup.maximum))
                                           : setup.maximum;
        }
        machine.set_mixer(setup);
    } else {
        throw HostError("unknown device line \"" + command + "\"");
    }
}

void set_up_bench_devices() {
    winsim::Machine& machine = winsim::Machine::instance();
    machine.set_cd_drive(true);
    winsim::MixerSetup mixer;
    mixer.kind = winsim::MixerKind::cd_volume;
    machine.set_mixer(mixer);
}

}  // namespace host::serve

// Commands of the simulated machine's devices: the CD drive behind the MCI
// "cdaudio" device, the audio mixer, the DirectSound objects the modules
// made and the COM apartment of the panel thread.
#include <cmath>
#include <ostream>
#include <string>

#include "host/number_text.h"
#include "host/script/command_table.h"
#include "host/script/simulated_commands.h"
#include "host/script/script_runner.h"

#include <cstdio>

#include "platform/sim/machine/machine.h"

namespace host::script {
namespace {


// A data disc: one data track of ten minutes.
constexpr std::uint32_t data_track_milliseconds = 600'000;

// Milliseconds of the drive as seconds.
std::string drive_seconds(std::uint64_t milliseconds) { return seconds_text(static_cast<double>(milliseconds) / 1000.0); }

std::uint32_t milliseconds_of(const Invocation& at, const std::string& word) {
    return static_cast<std::uint32_t>(std::llround(parse_seconds(word, at.number()) * 1000.0));
}

void cd_drive(Invocation& at) {
    const std::string& kind = at.arg(0);
    if (kind == "none" || kind == "empty") {
        machine().set_cd_drive(kind == "empty");
    } else if (kind == "data") {
        machine().insert_cd({winsim::CdTrack{data_track_milliseconds, false}});
    } else {
        throw at.error("usage: cd-drive none|empty|data");
    }
}

void cd_disc(Invocation& at) {
    std::vector<winsim::CdTrack> tracks;
    for (const std::string& word : at.args) {
        const std::uint32_t length = milliseconds_of(at, word);
        if (length == 0) throw at.error("cd-disc: a track lasts more than 0 seconds, found " + word);
        tracks.push_back({length, true});
    }
    if (tracks.size() > 99) throw at.error("cd-disc: a disc holds at most 99 tracks");
    machine().insert_cd(std::move(tracks));
}

void cd_door(Invocation& at) {
    if (at.arg(0) != "open" && at.arg(0) != "closed") throw at.error("usage: cd-door open|closed");
    if (!machine().cd_drive().installed) throw at.error("cd-door: the machine has no CD drive (cd-drive empty)");
    machine().set_cd_door(at.arg(0) == "open");
}

// Taking a disc out of a drive that is not there is a mistake of the
// script (or of the page's control), not a thing that happens quietly.
void cd_eject(Invocation& at) {
    if (!machine().cd_drive().installed) throw at.error("cd-eject: the machine has no CD drive (cd-drive empty)");
    machine().eject_cd();
}

void cd_show(Invocation& at) {
    const winsim::CdDriveState drive = machine().cd_drive();
    if (!drive.installed) {
        at.script.out() << "cd drive: none\n";
        return;
    }
    at.script.out() << "cd drive: " << drive.mode << ", door " << (drive.door_open ? "open" : "closed") << ", track "
                    << drive.track << ", position " << drive_seconds(drive.position_ms) << " s, " << drive.open_devices
                    << " MCI devices open\n  disc:";
    if (drive.tracks.empty()) at.script.out() << " none";
    for (const winsim::CdTrack& track : drive.tracks)
        at.script.out() << " " << drive_seconds(track.milliseconds) << (track.audio ? "" : " (data)");
    at.script.out() << "\n";
}

void expect_cd(Invocation& at) {
    const winsim::CdDriveState drive = machine().cd_drive();
    const std::string& field = at.arg(0);
    const std::string& want = at.arg(1);
    if (at.args.size() == 3 && field != "position") throw at.error("expect cd: only the position takes a tolerance");
    std::string actual;
    bool passed = false;
    if (field == "mode") {
        actual = drive.installed ? drive.mode : "none";
        passed = actual == want;
    } else if (field == "door") {
        actual = drive.door_open ? "open" : "closed";
        passed = actual == want;
    } else if (field == "track" || field == "tracks" || field == "devices") {
        const unsigned value = field == "track"    ? drive.track
                               : field == "tracks" ? static_cast<unsigned>(drive.tracks.size())
                                                   : drive.open_devices;
        actual = std::to_string(value);
        passed = value == parse_integer(want, at.number(), "the number", 0, 1000000);
    } else if (field == "position") {
        double tolerance = 0;
        if (at.args.size() == 3) {
            if (at.arg(2).size() < 2 || at.arg(2)[0] != '~') throw at.error("a tolerance is written ~SECONDS, e.g. ~0.1");
            tolerance = parse_seconds(at.arg(2).substr(1), at.number());
        }
        actual = drive_seconds(drive.position_ms) + " s";
        passed = std::fabs(static_cast<double>(drive.position_ms) / 1000.0 - parse_seconds(want, at.number())) <=
                 tolerance + 0.0005;
    } else {
        throw at.error("expect cd: FIELD is mode, track, tracks, position, door or devices, found \"" + field + "\"");
    }
    at.script.check(at, passed, "the CD drive's " + field + " is " + actual + ", expected " + want);
}

void mixer(Invocation& at) {
    const std::string& kind = at.arg(0);
    winsim::MixerSetup setup;
    const bool with_bounds = kind == "volume";
    if (!with_bounds && at.args.size() != 1) throw at.error("mixer: only `mixer volume` takes bounds");
    if (kind == "none") setup.kind = winsim::MixerKind::none;
    else if (kind == "no-cd-line") setup.kind = winsim::MixerKind::no_cd_line;
    else if (kind == "no-volume") setup.kind = winsim::MixerKind::no_cd_volume;
    else if (with_bounds) setup.kind = winsim::MixerKind::cd_volume;
    else throw at.error("usage: mixer none|no-cd-line|no-volume|volume [MIN MAX [VALUE]]");
    if (with_bounds) {
        if (at.args.size() == 2) throw at.error("mixer volume: MIN and MAX go together");
        if (at.args.size() >= 3) {
            setup.minimum = static_cast<std::uint32_t>(parse_integer(at.arg(1), at.number(), "the minimum", 0, 0xFFFFFFFFLL));
            setup.maximum = static_cast<std::uint32_t>(parse_integer(at.arg(2), at.number(), "the maximum", 0, 0xFFFFFFFFLL));
            if (setup.minimum > setup.maximum) throw at.error("mixer volume: MIN is above MAX");
            setup.value = setup.maximum;
        }
        if (at.args.size() == 4)
            setup.value = static_cast<std::uint32_t>(
                parse_integer(at.arg(3), at.number(), "the value", setup.minimum, setup.maximum));
    }
    machine().set_mixer(setup);
}

std::string values_text(const std::vector<std::uint32_t>& values) {
    if (values.empty()) return "none";
    std::string text;
    for (std::uint32_t value : values) {
        if (!text.empty()) text += ' ';
        text += std::to_string(value);
    }
    return text;
}

void expect_mixer_volume(Invocation& at) {
    const winsim::MixerState mixer = machine().mixer();
    bool passed = false;
    if (at.arg(0) == "none") {
        passed = mixer.cd_volume.empty();
    } else {
        const auto want = parse_integer(at.arg(0), at.number(), "the value (or none)", 0, 0xFFFFFFFFLL);
        passed = !mixer.cd_volume.empty();
        for (std::uint32_t value : mixer.cd_volume) passed = passed && value == want;
    }
    at.script.check(at, passed,
                    "the CD line's volume is " + values_text(mixer.cd_volume) + ", expected " + at.arg(0));
}

void expect_mixer_handles(Invocation& at) {
    const unsigned open = machine().mixer().open_handles;
    at.script.check(at, open == parse_integer(at.arg(0), at.number(), "the count", 0, 1000000),
                    std::to_string(open) + " mixer handles open, expected " + at.arg(0));
}

std::string hex_bytes(const std::vector<std::uint8_t>& data) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : data) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

void sound_show(Invocation& at) {
    std::ostream& out = at.script.out();
    const auto devices = machine().sound_devices();
    const auto buffers = machine().sound_buffers();
    out << devices.size() << " DirectSound devices, " << buffers.size() << " buffers\n";
    for (const winsim::SoundDeviceRecord& device : devices)
        out << "  device " << device.number << (device.initialized ? "" : " (not initialised)") << ": level "
            << device.cooperative_level << ", " << device.references << " references\n";
    for (const winsim::SoundBufferRecord& buffer : buffers)
        out << "  buffer " << buffer.number << " of device " << buffer.device << ": " << buffer.data.size()
            << " bytes, format " << buffer.format_tag << " " << buffer.channels << "x" << buffer.samples_per_second
            << "x" << buffer.bits_per_sample << ", flags 0x" << std::hex << std::uppercase << buffer.flags << std::dec
            << ", volume " << buffer.volume << ", " << buffer.plays << " plays"
            << (buffer.playing ? ", playing" : "") << ", " << buffer.references << " references\n";
}

void expect_sound_count(Invocation& at, bool buffers) {
    unsigned alive = 0;
    if (buffers) {
        for (const auto& buffer : machine().sound_buffers()) alive += buffer.references != 0 ? 1 : 0;
    } else {
        for (const auto& device : machine().sound_devices()) alive += device.references != 0 ? 1 : 0;
    }
    at.script.check(at, alive == parse_integer(at.arg(0), at.number(), "the count", 0, 1000000),
                    std::to_string(alive) + (buffers ? " sound buffers" : " DirectSound devices") +
                        " not released, expected " + at.arg(0));
}

void expect_sound_buffer(Invocation& at) {
    const auto buffers = machine().sound_buffers();
    const auto number = parse_integer(at.arg(0), at.number(), "the buffer number", 1, 1000000);
    if (static_cast<std::size_t>(number) > buffers.size()) {
        at.script.check(at, false,
                        "no sound buffer " + at.arg(0) + ": the modules made " + std::to_string(buffers.size()));
        return;
    }
    const winsim::SoundBufferRecord& buffer = buffers[static_cast<std::size_t>(number - 1)];
    const std::string& field = at.arg(1);
    const std::string& want = at.arg(2);
    if (field == "data") {
        std::string expected = want;
        for (char& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string actual = hex_bytes(buffer.data);
        at.script.check(at, actual == expected, "sound buffer " + at.arg(0) + " holds " + actual + ", expected " + want);
        return;
    }
    struct Field {
        const char* name;
        long long value;
    };
    const Field fields[] = {
        {"bytes", static_cast<long long>(buffer.data.size())},
        {"flags", buffer.flags},
        {"format", buffer.format_tag},
        {"channels", buffer.channels},
        {"rate", buffer.samples_per_second},
        {"bits", buffer.bits_per_sample},
        {"volume", buffer.volume},
        {"pan", buffer.pan},
        {"frequency", buffer.frequency},
        {"plays", buffer.plays},
        {"play-flags", buffer.last_play_flags},
        {"playing", buffer.playing ? 1 : 0},
        {"references", buffer.references},
    };
    for (const Field& candidate : fields) {
        if (field != candidate.name) continue;
        const long long expected = parse_integer(want, at.number(), "the value", -0x80000000LL, 0xFFFFFFFFLL);
        at.script.check(at, candidate.value == expected,
                        "sound buffer " + at.arg(0) + " " + field + " is " + std::to_string(candidate.value) +
                            ", expected " + want);
        return;
    }
    throw at.error("expect sound-buffer: FIELD is bytes, flags, format, channels, rate, bits, volume, pan, "
                   "frequency, plays, play-flags, playing, references or data, found \"" + field + "\"");
}

void com_apartment(Invocation& at) {
    const std::string& kind = at.arg(0);
    if (kind == "none") machine().set_com_apartment(winsim::ComApartment::none);
    else if (kind == "single") machine().set_com_apartment(winsim::ComApartment::single_threaded);
    else if (kind == "multi") machine().set_com_apartment(winsim::ComApartment::multithreaded);
    else throw at.error("usage: com-apartment none|single|multi");
}

void expect_com_initialized(Invocation& at) {
    const unsigned count = machine().com_initializations();
    at.script.check(at, count == parse_integer(at.arg(0), at.number(), "the count", 0, 1000000),
                    "COM is initialised " + std::to_string(count) + " times on the panel thread, expected " +
                        at.arg(0));
}

}  // namespace

void add_device_commands(CommandTable& table) {
    auto add = [&](Command command) { add_simulated(table, std::move(command)); };
    add({.name = "cd-drive",
         .usage = "none|empty|data",
         .help = "the machine's CD drive: none (the default: opening \"cdaudio\" fails with 266), an\n"
                 "empty one with its door closed, or one holding a data disc (one 600-second data track)",
         .least = 1,
         .most = 1,
         .run = cd_drive});
    add({.name = "cd-disc",
         .usage = "SECONDS...",
         .help = "the CD drive's door closes on an audio disc whose tracks last these seconds\n"
                 "(a drive is put in when there is none); the disc plays on the machine clock",
         .least = 1,
         .most = Command::any,
         .run = cd_disc});
    add({.name = "cd-door",
         .usage = "open|closed",
         .help = "open or close the CD drive's door from outside; opening stops play, the disc\n"
                 "stays in the tray",
         .least = 1,
         .most = 1,
         .run = cd_door});
    add({.name = "cd-eject",
         .help = "the CD drive's door opens and the disc is taken out (an error with no drive)",
         .run = cd_eject});
    add({.name = "cd",
         .help = "print the CD drive's state: mode, door, track, position, disc, MCI devices open",
         .run = cd_show});
    add({.name = "mixer",
         .usage = "none|no-cd-line|no-volume|volume [MIN MAX [VALUE]]",
         .help = "the machine's audio mixer: none (mixerOpen fails), one without a CD audio line\n"
                 "(the default), one whose CD line has no volume control, or one whose CD line has\n"
                 "a volume control of these bounds (default 0 65535) and value (default MAX)",
         .least = 1,
         .most = 4,
         .run = mixer});
    add({.name = "sound",
         .help = "print the DirectSound devices and buffers the modules made",
         .run = sound_show});
    add({.name = "com-apartment",
         .usage = "none|single|multi",
         .help = "the COM apartment the panel thread is in before the module initialises COM\n"
                 "(once, as by the host; default none); in multi, CoInitialize gives RPC_E_CHANGED_MODE",
         .least = 1,
         .most = 1,
         .run = com_apartment});
    add({.section = Section::checks,
         .name = "expect cd",
         .usage = "mode|track|tracks|position|door|devices VALUE [~SECONDS]",
         .help = "check the CD drive: mode as \"status cdaudio mode\" answers (none without a\n"
                 "drive), track, number of tracks, position in seconds, door open or closed, MCI\n"
                 "devices open",
         .least = 2,
         .most = 3,
         .run = expect_cd});
    add({.section = Section::checks,
         .name = "expect mixer-volume",
         .usage = "VALUE|none",
         .help = "check the value of the mixer's CD line volume control (every channel), or that\n"
                 "there is none",
         .least = 1,
         .most = 1,
         .run = expect_mixer_volume});
    add({.section = Section::checks,
         .name = "expect mixer-handles",
         .usage = "COUNT",
         .help = "check how many mixer handles are open",
         .least = 1,
         .most = 1,
         .run = expect_mixer_handles});
    add({.section = Section::checks,
         .name = "expect sound-devices",
         .usage = "COUNT",
         .help = "check how many DirectSound device objects are not released",
         .least = 1,
         .most = 1,
         .run = [](Invocation& at) { expect_sound_count(at, false); }});
    add({.section = Section::checks,
         .name = "expect sound-buffers",
         .usage = "COUNT",
         .help = "check how many DirectSound buffers are not released",
         .least = 1,
         .most = 1,
         .run = [](Invocation& at) { expect_sound_count(at, true); }});
    add({.section = Section::checks,
         .name = "expect sound-buffer",
         .usage = "N FIELD VALUE",
         .help = "check DirectSound buffer N (from 1, in the order made, released ones too). FIELD:\n"
                 "bytes flags format channels rate bits volume pan frequency plays play-flags\n"
                 "playing references, or data (its bytes in hexadecimal)",
         .least = 3,
         .most = 3,
         .run = expect_sound_buffer});
    add({.section = Section::checks,
         .name = "expect com-initialized",
         .usage = "COUNT",
         .help = "check how many initialisations of COM the panel thread holds",
         .least = 1,
         .most = 1,
         .run = expect_com_initialized});
}

}  // namespace host::script

#include "host/serve/sound_capture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/sim/machine/machine.h"

namespace host::serve {
namespace {

void put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void put32(std::string& out, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

// Two seconds of a quiet sine tone, 8000 samples a second, 16-bit mono: one
// pitch a track, a semitone apart, so that the listener hears the change.
std::string cd_tone(unsigned track) {
    constexpr std::uint32_t rate = 8000;
    const double frequency = 220.0 * std::pow(2.0, (static_cast<double>(track) - 1) / 12.0);
    std::vector<std::uint8_t> data;
    for (std::uint32_t n = 0; n < 2 * rate; ++n) {
        const double sample = 0.2 * std::sin(2 * M_PI * frequency * n / rate);
        const auto value = static_cast<std::int16_t>(std::lround(sample * 32767));
        data.push_back(static_cast<std::uint8_t>(value & 0xFF));
        data.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    }
    return wav_file(1, 1, rate, 2 * rate, 2, 16, data);
}

std::string content_type_of(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    if (extension == ".mp3") return "audio/mpeg";
    if (extension == ".mid") return "audio/midi";
    if (extension == ".wma") return "audio/x-ms-wma";
    return "audio/wav";
}

}  // namespace

double gain_of_level(std::int32_t level) {
    if (level <= -10000) return 0.0;
    if (level >= 0) return 1.0;
    return std::pow(10.0, level / 2000.0);
}

std::string wav_file(std::uint16_t format_tag, std::uint16_t channels, std::uint32_t samples_per_second,
                     std::uint32_t bytes_per_second, std::uint16_t block_align, std::uint16_t bits_per_sample,
                     const std::vector<std::uint8_t>& data) {
    std::string out = "RIFF";
    put32(out, static_cast<std::uint32_t>(36 + data.size()));
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, format_tag);
    put16(out, channels);
    put32(out, samples_per_second);
    put32(out, bytes_per_second);
    put16(out, block_align);
    put16(out, bits_per_sample);
    out += "data";
    put32(out, static_cast<std::uint32_t>(data.size()));
    out.append(data.begin(), data.end());
    return out;
}

void SoundCapture::keep(const std::string& id, Source source) {
    std::lock_guard lock(mutex_);
    if (sources_.insert_or_assign(id, std::move(source)).second) source_order_.push_back(id);
    if (source_order_.size() > most_sources) {
        sources_.erase(source_order_.front());
        source_order_.pop_front();
    }
}

std::size_t SoundCapture::sources_kept() const {
    std::lock_guard lock(mutex_);
    return sources_.size();
}

void SoundCapture::look(const std::function<void(const SoundNote&)>& tell) {
    look_at_buffers(tell);
    look_at_graphs(tell);
    look_at_cd(tell);
}

void SoundCapture::look_at_buffers(const std::function<void(const SoundNote&)>& tell) {
    // The records without their bytes at every look: a buffer's bytes are
    // copied only when it has played again.
    winsim::Machine& machine = winsim::Machine::instance();
    for (const winsim::SoundBufferRecord& buffer : machine.sound_buffers_without_data()) {
        const std::string id = "click-" + std::to_string(buffer.number);
        unsigned& plays = buffer_plays_[buffer.number];
        bool& playing = buffer_playing_[buffer.number];
        if (buffer.plays > plays) {
            // The bytes as they are when played: the module may refill its buffer.
            const std::vector<std::uint8_t> data = machine.sound_buffer_data(buffer.number).value_or(std::vector<std::uint8_t>{});
            keep(id, {"click",
                      wav_file(buffer.format_tag, buffer.channels, buffer.samples_per_second, buffer.bytes_per_second,
                               buffer.block_align, buffer.bits_per_sample, data),
                      {}});
            tell({id, "click", "play", gain_of_level(buffer.volume), false});
        } else if (playing && !buffer.playing) {
            tell({id, "click", "stop", gain_of_level(buffer.volume), false});
        }
        plays = buffer.plays;
        playing = buffer.playing;
    }
}

void SoundCapture::look_at_graphs(const std::function<void(const SoundNote&)>& tell) {
    winsim::Machine& machine = winsim::Machine::instance();
    const std::vector<winsim::MediaGraphRecord> graphs = machine.live_media_graphs();
    // A graph released since the last look: what it played has stopped.
    for (auto it = graphs_.begin(); it != graphs_.end();) {
        const unsigned number = it->first;
        if (std::any_of(graphs.begin(), graphs.end(), [&](const auto& graph) { return graph.number == number; })) {
            ++it;
            continue;
        }
        if (it->second.running && it->second.files > 0)
            tell({"file-" + std::to_string(number) + "-" + std::to_string(it->second.files), "file", "stop",
                  it->second.volume, true});
        it = graphs_.erase(it);
    }
    for (const winsim::MediaGraphRecord& graph : graphs) {
        GraphSeen& seen = graphs_[graph.number];
        const bool running = graph.state == winsim::MediaGraphState::running;
        const std::string id =
            graph.files.empty() ? std::string() : "file-" + std::to_string(graph.number) + "-" + std::to_string(graph.files.size());
        const bool restarted = running && (graph.runs != seen.runs || graph.files.size() != seen.files);
        if (!id.empty() && running && (!seen.running || restarted)) {
            const std::string& windows = graph.files.back().path;
            std::optional<std::string> host = machine.host_path(windows);
            if (host) {
                keep(id, {"file", {}, *host});
                // The radio rewinds a file that ends and plays it again until stopped.
                tell({id, "file", "play", gain_of_level(graph.volume), true});
            }
        } else if (!id.empty() && seen.running && !running) {
            tell({id, "file", "stop", gain_of_level(graph.volume), true});
        } else if (!id.empty() && running && gain_of_level(graph.volume) != seen.volume) {
            // The knob turned while the file plays: heard at once.
            tell({id, "file", "volume", gain_of_level(graph.volume), true});
        }
        seen.running = running;
        seen.files = graph.files.size();
        seen.runs = graph.runs;
        seen.ends = graph.ends;
        seen.volume = gain_of_level(graph.volume);
    }
}

void SoundCapture::look_at_cd(const std::function<void(const SoundNote&)>& tell) {
    const winsim::CdDriveState drive = winsim::Machine::instance().cd_drive();
    const winsim::MixerState mixer = winsim::Machine::instance().mixer();
    double volume = 1.0;
    if (!mixer.cd_volume.empty() && mixer.setup.maximum > mixer.setup.minimum)
        volume = std::clamp((static_cast<double>(mixer.cd_volume[0]) - mixer.setup.minimum) /
                                (static_cast<double>(mixer.setup.maximum) - mixer.setup.minimum),
                            0.0, 1.0);
    const std::string playing = drive.installed && drive.mode == "playing" && drive.track > 0
                                    ? "cd-" + std::to_string(drive.track)
                                    : std::string();
    if (playing == cd_playing_) {
        if (!playing.empty() && volume != cd_volume_) tell({playing, "cd", "volume", volume, true});
        cd_volume_ = volume;
        return;
    }
    cd_volume_ = volume;
    if (!cd_playing_.empty()) tell({cd_playing_, "cd", "stop", volume, true});
    if (!playing.empty()) {
        keep(playing, {"cd", cd_tone(drive.track), {}});
        tell({playing, "cd", "play", volume, true});
    }
    cd_playing_ = playing;
}

std::optional<SoundBody> SoundCapture::body(const std::string& id, std::string& error) const {
    Source source;
    {
        std::lock_guard lock(mutex_);
        auto found = sources_.find(id);
        if (found == sources_.end()) {
            error = "no sound \"" + id + "\" has been played";
            return std::nullopt;
        }
        source = found->second;
    }
    if (source.kind != "file") return SoundBody{"audio/wav", std::move(source.bytes)};
    std::error_code code;
    const std::uintmax_t size = std::filesystem::file_size(source.host_path, code);
    if (code) {
        error = "cannot read the file of sound \"" + id + "\": " + code.message();
        return std::nullopt;
    }
    if (size > most_file_bytes) {
        error = "the file of sound \"" + id + "\" is larger than 64 MiB";
        return std::nullopt;
    }
    std::ifstream file(source.host_path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file && !file.eof()) {
        error = "cannot read the file of sound \"" + id + "\"";
        return std::nullopt;
    }
    return SoundBody{content_type_of(source.host_path), std::move(bytes)};
}

}  // namespace host::serve

// What the radio was asked to play, as the page can hear it: after each
// step of the panel thread the capture compares the simulated machine's
// DirectSound buffers, filter graphs and CD drive with what it saw before
// and tells of every play and stop. The click is served as a WAV file of
// the DirectSound buffer's bytes and format; a filter graph's file is served
// as it lies on disk (only files a graph was asked to render); a CD track,
// which has no audio of its own here, is a quiet tone whose pitch rises
// with the track number.
//
// The capture looks at the filter graphs not released only, and forgets a
// graph once it is released (a play it showed stops then); it keeps the
// audio of the latest `most_sources` sounds: however many plays a long
// session makes, a look costs and holds the same.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace host::serve {

struct SoundNote {
    std::string id;      // "click-1", "file-2-1", "cd-3"
    std::string kind;    // click, file or cd
    std::string action;  // play, stop, or volume (of a sound playing)
    double volume = 1.0; // 0 to 1
    bool loop = false;
};

struct SoundBody {
    std::string content_type;
    std::string bytes;
};

// Hundredths of a decibel (-10000 silence to 0 full) as a linear gain.
double gain_of_level(std::int32_t level);

// A WAV file of PCM bytes in the given format.
std::string wav_file(std::uint16_t format_tag, std::uint16_t channels, std::uint32_t samples_per_second,
                     std::uint32_t bytes_per_second, std::uint16_t block_align, std::uint16_t bits_per_sample,
                     const std::vector<std::uint8_t>& data);

class SoundCapture {
public:
    static constexpr std::uintmax_t most_file_bytes = 64u << 20;
    static constexpr std::size_t most_sources = 64;

    // Compares the machine with what it held at the last look; every play
    // and stop goes to `tell`. Runs on the panel thread.
    void look(const std::function<void(const SoundNote&)>& tell);

    // The audio of a sound told of, or nothing with the reason.
    std::optional<SoundBody> body(const std::string& id, std::string& error) const;

    // What the capture holds: the graphs it follows and the sounds it keeps.
    std::size_t graphs_followed() const { return graphs_.size(); }
    std::size_t sources_kept() const;

private:
    struct Source {
        std::string kind;
        std::string bytes;      // click and cd: the WAV made
        std::string host_path;  // file: where it lies
    };
    struct GraphSeen {
        bool running = false;
        std::size_t files = 0;
        unsigned runs = 0, ends = 0;
        double volume = 1.0;  // as last told
    };

    void look_at_buffers(const std::function<void(const SoundNote&)>& tell);
    void look_at_graphs(const std::function<void(const SoundNote&)>& tell);
    void look_at_cd(const std::function<void(const SoundNote&)>& tell);
    void keep(const std::string& id, Source source);

    mutable std::mutex mutex_;  // guards sources_, which the HTTP threads read
    std::map<std::string, Source> sources_;
    std::deque<std::string> source_order_;  // the ids of sources_, oldest first
    std::map<unsigned, unsigned> buffer_plays_;  // buffer number -> plays seen
    std::map<unsigned, bool> buffer_playing_;
    std::map<unsigned, GraphSeen> graphs_;
    std::string cd_playing_;  // the id of the CD track playing, or empty
    double cd_volume_ = 1.0;   // its volume as last told
};

}  // namespace host::serve

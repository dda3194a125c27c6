#include "host/render/picture_series.h"

#include <cstdio>
#include <filesystem>
#include <map>

#include "host/host_error.h"
#include "host/panel.h"
#include "host/render/contact_sheet.h"
#include "host/render/gauge_renderer.h"
#include "host/render/png_output.h"

namespace host::render {
namespace {

// The gauge's name as a file name: letters, digits, '_' and '-' kept, any
// other character turned into '_'.
std::string file_stem(const std::string& gauge) {
    std::string stem;
    for (char c : gauge) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-';
        stem += plain ? c : '_';
    }
    return stem.empty() ? "gauge" : stem;
}

}  // namespace

struct PictureSeries::State {
    std::filesystem::path folder;
    const Panel* panel = nullptr;
    std::unique_ptr<GaugeRenderer> renderer;
    struct Gauge {
        std::string name;
        std::vector<SheetFrame> frames;
    };
    std::map<std::string, Gauge> gauges;  // by file stem
    std::vector<std::string> order;       // file stems, first pictured first
    std::size_t pictures = 0;
};

PictureSeries::PictureSeries(const std::string& folder) : state_(std::make_unique<State>()) {
    state_->folder = folder;
    std::error_code error;
    std::filesystem::create_directories(state_->folder, error);
    if (error || !std::filesystem::is_directory(state_->folder))
        throw HostError("--pictures: cannot make the folder " + folder +
                        (error ? ": " + error.message() : std::string(": something else has that name")));
}

PictureSeries::~PictureSeries() = default;

std::size_t PictureSeries::pictures() const { return state_->pictures; }

std::string PictureSeries::capture(const Panel& panel) {
    if (state_->panel != &panel || !state_->renderer) {
        state_->renderer = std::make_unique<GaugeRenderer>(panel);
        state_->panel = &panel;
    }
    const GaugeState gauge_state = panel.state();
    const std::string stem = file_stem(gauge_state.name);
    auto [entry, added] = state_->gauges.try_emplace(stem);
    if (added) {
        entry->second.name = gauge_state.name;
        state_->order.push_back(stem);
    }
    State::Gauge& gauge = entry->second;
    char number[16];
    std::snprintf(number, sizeof number, "%04zu", gauge.frames.size() + 1);
    const std::string path = (state_->folder / (stem + "-" + number + ".png")).string();
    Image image = state_->renderer->render(gauge_state);
    write_png(image, path);
    char caption[96];
    std::snprintf(caption, sizeof caption, "%s  t=%.2fs  update %u", number, gauge_state.seconds, gauge_state.updates);
    gauge.frames.push_back({std::move(image), caption});
    ++state_->pictures;
    return path;
}

void PictureSeries::release(const Panel& panel) {
    if (state_->panel == &panel) {
        state_->renderer.reset();
        state_->panel = nullptr;
    }
}

std::vector<std::string> PictureSeries::finish() {
    std::vector<std::string> written;
    for (const std::string& stem : state_->order) {
        const State::Gauge& gauge = state_->gauges.at(stem);
        if (gauge.frames.empty()) continue;
        const std::string path = (state_->folder / (stem + "-contact-sheet.png")).string();
        write_png(contact_sheet(gauge.name + ": " + std::to_string(gauge.frames.size()) + " pictures", gauge.frames),
                  path);
        written.push_back(path);
    }
    return written;
}

}  // namespace host::render

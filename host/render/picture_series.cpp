#include "host/render/picture_series.h"

#include <cairo.h>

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

// Contact sheets hold thumbnails that fit within this many pixels each way,
// each in a cell of that size.
constexpr int thumbnail_size = 160;
// A sheet stays within this height, well inside cairo's limit, so that the
// one being filled stays small; a longer series goes on in further sheets.
constexpr int tallest_sheet = 8192;

}  // namespace

struct PictureSeries::State {
    std::filesystem::path folder;
    const Panel* panel = nullptr;
    std::unique_ptr<GaugeRenderer> renderer;
    // The contact sheet being filled; every picture is drawn onto it as a
    // thumbnail as soon as it is taken, and a full sheet is written out, so
    // that a long series holds one sheet at most per gauge.
    struct Gauge {
        std::string name;
        Image sheet;
        std::size_t on_sheet = 0;  // thumbnails on the sheet being filled
        std::size_t pictures = 0;  // pictures taken
        std::size_t sheets = 0;    // sheets written
    };
    void write_sheet(const std::string& stem, Gauge& gauge);
    std::vector<std::string> sheets_written;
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
    std::snprintf(number, sizeof number, "%04zu", gauge.pictures + 1);
    const std::string path = (state_->folder / (stem + "-" + number + ".png")).string();
    const Image image = state_->renderer->render(gauge_state);
    write_png(image, path);
    char caption[96];
    std::snprintf(caption, sizeof caption, "%s  t=%.2fs  update %u", number, gauge_state.seconds, gauge_state.updates);
    const std::size_t capacity = sheet_capacity(thumbnail_size, thumbnail_size, tallest_sheet);
    const SheetLayout full = sheet_layout(capacity, thumbnail_size, thumbnail_size);
    // Left transparent until written, so that the rows not yet reached take
    // no memory.
    if (gauge.sheet.empty()) gauge.sheet = Image(full.width, full.height);
    draw_sheet_frame(gauge.sheet, full, gauge.on_sheet, {thumbnail(image, thumbnail_size), caption}, thumbnail_size,
                     thumbnail_size);
    ++gauge.on_sheet;
    ++gauge.pictures;
    ++state_->pictures;
    if (gauge.on_sheet == capacity) state_->write_sheet(stem, gauge);
    return path;
}

// Writes the sheet being filled, cut to the thumbnails on it and titled:
// <gauge>-contact-sheet.png, then -2.png, -3.png and so on.
void PictureSeries::State::write_sheet(const std::string& stem, Gauge& gauge) {
    if (gauge.sheet.empty() || gauge.on_sheet == 0) return;
    const std::size_t first = gauge.pictures - gauge.on_sheet + 1;
    // A sheet written before the series ends tells which pictures it holds.
    const bool whole_series = gauge.sheets == 0 && gauge.on_sheet == gauge.pictures &&
                              gauge.on_sheet < sheet_capacity(thumbnail_size, thumbnail_size, tallest_sheet);
    const std::string title = whole_series ? gauge.name + ": " + std::to_string(gauge.pictures) + " pictures"
                                           : gauge.name + ": pictures " + std::to_string(first) + " to " +
                                                 std::to_string(gauge.pictures);
    // The part of the sheet in use, in place: the thumbnails begin at its top
    // left and fill it row by row.
    const SheetLayout layout = sheet_layout(gauge.on_sheet, thumbnail_size, thumbnail_size);
    const Image filled = std::move(gauge.sheet);  // outlives the view of it below
    gauge.sheet = Image();
    gauge.on_sheet = 0;
    ++gauge.sheets;
    cairo_surface_t* whole = filled.surface();
    cairo_surface_flush(whole);
    const Image sheet(cairo_image_surface_create_for_data(cairo_image_surface_get_data(whole), CAIRO_FORMAT_ARGB32,
                                                          layout.width, layout.height,
                                                          cairo_image_surface_get_stride(whole)));
    cairo_t* cr = cairo_create(sheet.surface());
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.12);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OVER);
    cairo_paint(cr);
    cairo_destroy(cr);
    draw_sheet_title(sheet, title);
    const std::string suffix = gauge.sheets == 1 ? "" : "-" + std::to_string(gauge.sheets);
    const std::string path = (folder / (stem + "-contact-sheet" + suffix + ".png")).string();
    write_png(sheet, path);
    sheets_written.push_back(path);
}

void PictureSeries::release(const Panel& panel) {
    if (state_->panel == &panel) {
        state_->renderer.reset();
        state_->panel = nullptr;
    }
}

std::vector<std::string> PictureSeries::finish() {
    for (const std::string& stem : state_->order) state_->write_sheet(stem, state_->gauges.at(stem));
    return state_->sheets_written;
}

}  // namespace host::render

#include "host/render/picture_series.h"

#include <cairo.h>

#include <cstdio>
#include <cstring>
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
// A sheet stays within this height, well inside cairo's limit; a longer
// series goes on in further sheets.
constexpr int tallest_sheet = 8192;

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TemporaryFile = std::unique_ptr<std::FILE, CloseFile>;

// The sheet's own grey beneath what is drawn on it.
void paint_sheet_ground(const Image& piece) {
    cairo_t* cr = cairo_create(piece.surface());
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.12);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OVER);
    cairo_paint(cr);
    cairo_destroy(cr);
}

std::size_t bytes_of(const Image& image) {
    return static_cast<std::size_t>(cairo_image_surface_get_stride(image.surface())) *
           static_cast<std::size_t>(image.height());
}

void clear(const Image& image) {
    cairo_surface_t* surface = image.surface();
    cairo_surface_flush(surface);
    std::memset(cairo_image_surface_get_data(surface), 0, bytes_of(image));
    cairo_surface_mark_dirty(surface);
}

}  // namespace

struct PictureSeries::State {
    std::filesystem::path folder;
    const Panel* panel = nullptr;
    std::unique_ptr<GaugeRenderer> renderer;
    // The contact sheet being filled, one row of cells at a time: every
    // picture is drawn into the row as a thumbnail as soon as it is taken,
    // a full row goes on to a temporary file, and a sheet is put together
    // from the file when it is written. However long the series, a gauge
    // holds one row of cells in memory.
    struct Gauge {
        std::string name;
        Image row;           // the row being filled, as wide as a full sheet
        TemporaryFile rows;  // the full rows of the sheet, their pixels as drawn
        std::size_t rows_kept = 0;
        std::size_t on_sheet = 0;  // thumbnails on the sheet being filled
        std::size_t pictures = 0;  // pictures taken
        std::size_t sheets = 0;    // sheets written
    };
    void keep_row(Gauge& gauge);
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
    const std::size_t column = gauge.on_sheet % static_cast<std::size_t>(full.columns);
    if (gauge.row.empty()) gauge.row = Image(full.width, full.cell_height);
    SheetPoint at = frame_origin(full, gauge.on_sheet);
    at.y -= frame_origin(full, gauge.on_sheet - column).y;
    draw_sheet_frame_at(gauge.row, at, {thumbnail(image, thumbnail_size), caption}, thumbnail_size, thumbnail_size);
    ++gauge.on_sheet;
    ++gauge.pictures;
    ++state_->pictures;
    if (column + 1 == static_cast<std::size_t>(full.columns)) state_->keep_row(gauge);
    if (gauge.on_sheet == capacity) state_->write_sheet(stem, gauge);
    return path;
}

// Moves the full row of cells to the sheet's temporary file and clears it
// for the next.
void PictureSeries::State::keep_row(Gauge& gauge) {
    if (!gauge.rows) {
        gauge.rows.reset(std::tmpfile());
        if (!gauge.rows) throw HostError("--pictures: cannot make a temporary file for the contact sheet");
    }
    cairo_surface_t* surface = gauge.row.surface();
    cairo_surface_flush(surface);
    if (std::fwrite(cairo_image_surface_get_data(surface), 1, bytes_of(gauge.row), gauge.rows.get()) !=
        bytes_of(gauge.row))
        throw HostError("--pictures: cannot keep the contact sheet in its temporary file");
    ++gauge.rows_kept;
    clear(gauge.row);
}

// Writes the sheet being filled, cut to the thumbnails on it and titled:
// <gauge>-contact-sheet.png, then -2.png, -3.png and so on. The sheet is
// encoded a piece at a time: the title, then each row kept in the
// temporary file.
void PictureSeries::State::write_sheet(const std::string& stem, Gauge& gauge) {
    if (gauge.on_sheet == 0) return;
    const std::size_t first = gauge.pictures - gauge.on_sheet + 1;
    // A sheet written before the series ends tells which pictures it holds.
    const bool whole_series = gauge.sheets == 0 && gauge.on_sheet == gauge.pictures &&
                              gauge.on_sheet < sheet_capacity(thumbnail_size, thumbnail_size, tallest_sheet);
    const std::string title = whole_series ? gauge.name + ": " + std::to_string(gauge.pictures) + " pictures"
                                           : gauge.name + ": pictures " + std::to_string(first) + " to " +
                                                 std::to_string(gauge.pictures);
    // The part of the sheet in use: the thumbnails begin at its top left and
    // fill it row by row.
    const SheetLayout layout = sheet_layout(gauge.on_sheet, thumbnail_size, thumbnail_size);
    // The row being filled goes to the file too: the row then holds each
    // piece of the sheet in turn, so that writing it takes no more memory
    // than filling it.
    if (gauge.on_sheet % static_cast<std::size_t>(layout.columns) != 0 || gauge.rows_kept == 0) keep_row(gauge);
    const TemporaryFile rows = std::move(gauge.rows);
    const std::size_t rows_kept = gauge.rows_kept;
    gauge.rows_kept = 0;
    gauge.on_sheet = 0;
    ++gauge.sheets;
    const std::string suffix = gauge.sheets == 1 ? "" : "-" + std::to_string(gauge.sheets);
    const std::string path = (folder / (stem + "-contact-sheet" + suffix + ".png")).string();

    // Every pixel of a sheet is opaque: the grey lies beneath everything.
    PngStream png(path, layout.width, layout.height, false);
    const Image& piece = gauge.row;
    const int heading_height = frame_origin(layout, 0).y;
    paint_sheet_ground(piece);
    {
        // The title as on a sheet of its own width: cut where the sheet ends.
        const Image heading(cairo_image_surface_create_for_data(
            cairo_image_surface_get_data(piece.surface()), CAIRO_FORMAT_ARGB32, layout.width, heading_height,
            cairo_image_surface_get_stride(piece.surface())));
        draw_sheet_title(heading, title);
        cairo_surface_finish(heading.surface());
    }
    cairo_surface_mark_dirty(piece.surface());
    png.write(piece, heading_height);
    std::rewind(rows.get());
    cairo_surface_t* surface = piece.surface();
    for (std::size_t n = 0; n < rows_kept; ++n) {
        cairo_surface_flush(surface);
        if (std::fread(cairo_image_surface_get_data(surface), 1, bytes_of(piece), rows.get()) != bytes_of(piece))
            throw HostError("cannot write " + path + ": the contact sheet's temporary file cannot be read");
        cairo_surface_mark_dirty(surface);
        paint_sheet_ground(piece);
        png.write(piece, piece.height());
    }
    clear(piece);
    png.finish();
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

#include "host/panel_window.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/host_error.h"

namespace host {
namespace {

namespace fs = std::filesystem;

#if defined(_WIN32)
constexpr const char* module_extension = ".gau";
#else
constexpr const char* module_extension = ".so";
#endif

// A .bmp file: a 14-byte file header ("BM"), then the bitmap as a resource
// holds it. Nothing when the file is missing or is not such a bitmap, with
// the reason in `why`.
std::optional<Bitmap> read_bitmap_file(const fs::path& path, std::string& why) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        why = "it is not there";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') {
        why = "it is not a BMP file";
        return std::nullopt;
    }
    std::string decode_error;
    std::optional<Bitmap> bitmap = decode_dib(std::span<const std::uint8_t>(bytes).subspan(14), &decode_error);
    if (!bitmap) why = decode_error;
    return bitmap;
}

}  // namespace

std::optional<std::array<int, 2>> PlacedGauge::gauge_point(int window_x, int window_y) const {
    if (window_x < x || window_y < y || window_x >= x + width || window_y >= y + height) return std::nullopt;
    // A gauge drawn at another size than its own is scaled: a window pixel
    // stands for the gauge pixel under its top left corner.
    const long long gx = static_cast<long long>(window_x - x) * own.width / width;
    const long long gy = static_cast<long long>(window_y - y) * own.height / height;
    return std::array<int, 2>{static_cast<int>(gx), static_cast<int>(gy)};
}

std::string find_panel_module(const std::string& module, const std::vector<std::string>& module_path) {
    // The simulator's lines may name a module in a subfolder of Gauges
    // ("Sub\name"): the backslash is a folder separator here too.
    std::string name = module;
    std::replace(name.begin(), name.end(), '\\', '/');
    const fs::path file = fs::path(name).has_extension() ? fs::path(name) : fs::path(name + module_extension);
    std::string searched;
    for (const std::string& folder : module_path) {
        const fs::path candidate = fs::path(folder) / file;
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate.string();
        searched += "\n  " + candidate.string();
    }
    if (module_path.empty()) searched = " (no --module-path given)";
    throw HostError("no module " + file.string() + " found; looked for:" + searched);
}

PanelWindow::PanelWindow(const PanelWindowConfig& config, const std::vector<std::string>& module_path,
                         const std::string& config_folder, PanelOptions options)
    : config_(config) {
    const std::string& name = config_.section;
    if (config_.background_color) {
        const auto& [r, g, b] = *config_.background_color;
        background_color_ = static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
                            static_cast<std::uint32_t>(b);
    }
    if (!config_.background_file.empty()) {
        std::string file = config_.background_file;
        std::replace(file.begin(), file.end(), '\\', '/');
        fs::path path(file);
        if (path.is_relative()) path = fs::path(config_folder) / path;
        std::string why;
        background_ = read_bitmap_file(path, why);
        if (!background_)
            notes_.push_back("[" + name + "] line " + std::to_string(config_.background_file_line) +
                             ": the background " + config_.background_file + " cannot be used (" + why +
                             "): a plain background");
    }
    for (const PanelGaugeLine& line : config_.gauges) {
        PlacedGauge placed{.line = line};
        const std::string at = "[" + name + "] line " + std::to_string(line.line) + ": " + line.key + ": ";
        try {
            placed.module_file = find_panel_module(line.module, module_path);
        } catch (const HostError& error) {
            throw HostError(at + error.what());
        }
        try {
            placed.panel = std::make_unique<Panel>(placed.module_file, options);
        } catch (const HostError& error) {
            throw HostError(at + "load: " + error.what());
        }
        if (placed.panel->model().name != line.gauge)
            throw HostError(at + "the module " + line.module + " holds the gauge \"" + placed.panel->model().name +
                            "\", not \"" + line.gauge + "\"");
        // Started and drawn once, so that its bitmaps, and with them its own
        // size, are known.
        placed.panel->start();
        placed.panel->update();
        placed.own = gauge_size(*placed.panel, placed.panel->state());
        placed.x = line.x;
        placed.y = line.y;
        placed.width = line.width.value_or(placed.own.width);
        // A width alone keeps the gauge's proportions.
        placed.height = line.height.value_or(
            line.width ? std::max(1, static_cast<int>(static_cast<long long>(placed.own.height) * placed.width /
                                                      placed.own.width))
                       : placed.own.height);
        gauges_.push_back(std::move(placed));
    }
    if (background_) {
        width_ = background_->width;
        height_ = background_->height;
    } else if (config_.size_mm) {
        width_ = (*config_.size_mm)[0];
        height_ = (*config_.size_mm)[1];
    } else {
        for (const PlacedGauge& gauge : gauges_) {
            width_ = std::clamp(gauge.x + gauge.width, width_, 16384);
            height_ = std::clamp(gauge.y + gauge.height, height_, 16384);
        }
    }
}

void PanelWindow::update() {
    for (PlacedGauge& gauge : gauges_) gauge.panel->update();
}

WindowClick PanelWindow::click(int x, int y, Word event_flags) {
    for (auto gauge = gauges_.rbegin(); gauge != gauges_.rend(); ++gauge) {
        const std::optional<std::array<int, 2>> point = gauge->gauge_point(x, y);
        if (!point) continue;
        WindowClick click{.gauge = &*gauge, .gauge_x = (*point)[0], .gauge_y = (*point)[1]};
        click.result = gauge->panel->click((*point)[0], (*point)[1], event_flags);
        return click;
    }
    return {};
}

}  // namespace host

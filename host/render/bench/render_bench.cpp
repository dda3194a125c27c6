// render-bench: how fast the renderer draws each gauge. For every module it
// loads the gauge, then for each frame moves every simulation variable the
// gauge reads, runs one update (not timed) and draws the gauge from its state
// (timed, the state snapshot included). Prints frames per second per gauge,
// and beside them the time of two more kinds of frame:
//   still   an update that moved nothing, then the gauge drawn from its
//           state (the state snapshot included): the renderer gives its
//           last picture again
//   turned  the last state with only its sprites' rotation turned (the
//           wind card), a degree more each frame; "-" for a gauge without
//           a sprite
//   sent    a turned frame as the live bench sends it: drawn, compared
//           with the frame before for the box that changed, that box
//           written as a PNG of the pixels that changed (of the whole box
//           when one of them is not opaque) and the picture copied for
//           the next frame (and the PNG's size, in KB); its codes those
//           of the frame before, as the live bench writes it
//   floor   what a turned frame costs at least, measured beside it in the
//           same run: the copy of the still background (a picture of the
//           gauge's size painted in) and the sprites' turned textures
//           painted through their rings, bilinearly, a degree more each
//           frame; "ratio" is turned / floor
//   needles the last state with only its needles turned (the wind arrow),
//           a degree more each frame, the sprites still; "-" for a gauge
//           without a needle
//
//   render-bench [-n FRAMES] [-m MODULE_DIR] [MODULE...]
//
// MODULE is a path or a module name in MODULE_DIR; without any, the gauges
// built into MODULE_DIR are measured.
#include <cairo.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/panel.h"
#include "host/render/changed_box.h"
#include "host/render/gauge_renderer.h"
#include "host/render/png_output.h"

namespace {

struct Result {
    std::string gauge;
    int width = 0, height = 0;
    unsigned frames = 0;
    double seconds = 0;
    double still_seconds = 0, turned_seconds = 0, sent_seconds = 0, needles_seconds = 0;  // over `frames` each
    double floor_seconds = 0;
    std::size_t sent_bytes = 0;  // of the PNG files, over `frames`
    bool has_sprite = false, has_needle = false;
};

using bench_clock = std::chrono::steady_clock;

// The seconds `draw` takes, run `frames` times with its frame number.
template <typename Draw>
double seconds_of(unsigned frames, Draw draw) {
    bench_clock::duration spent{};
    for (unsigned frame = 0; frame < frames; ++frame) spent += draw(frame);
    return std::chrono::duration<double>(spent).count();
}

Result measure(const std::string& path, unsigned frames) {
    host::Panel panel(path);
    panel.start();
    panel.update();
    std::set<std::int32_t> tokens;
    for (const host::ElementState& element : panel.state().elements)
        for (const host::SourceState& source : element.sources)
            if (source.token != 0) tokens.insert(source.token);

    host::render::GaugeRenderer renderer(panel);
    Result result;
    result.gauge = panel.model().name;
    const host::render::Image first = renderer.render();  // bitmaps and fonts get ready here
    result.width = first.width();
    result.height = first.height();
    result.seconds = seconds_of(frames, [&](unsigned frame) {
        for (std::int32_t token : tokens) panel.set_variable(token, (frame * 7 + token) % 360 + 0.5);
        panel.update();
        const bench_clock::time_point start = bench_clock::now();
        const host::render::Image image = renderer.render(panel.state());
        const bench_clock::duration spent = bench_clock::now() - start;
        if (image.empty()) throw std::runtime_error("an empty picture");
        return spent;
    });
    result.frames = frames;
    // What the last update moved shows in the next one too (the wind arrow
    // follows the heading of the update before): one more frame first.
    panel.update();
    renderer.render(panel.state());
    result.still_seconds = seconds_of(frames, [&](unsigned) {
        panel.update();
        const bench_clock::time_point start = bench_clock::now();
        const host::render::Image image = renderer.render(panel.state());
        const bench_clock::duration spent = bench_clock::now() - start;
        if (renderer.drew_last()) throw std::runtime_error("a frame in which nothing moved was drawn");
        return spent;
    });
    host::GaugeState needles = panel.state();
    for (const host::ElementState& element : needles.elements)
        result.has_needle = result.has_needle || element.needle_angle.has_value();
    if (result.has_needle)
        result.needles_seconds = seconds_of(frames, [&](unsigned) {
            for (host::ElementState& element : needles.elements)
                if (element.needle_angle) *element.needle_angle += 1.0;
            const bench_clock::time_point start = bench_clock::now();
            const host::render::Image image = renderer.render(needles);
            const bench_clock::duration spent = bench_clock::now() - start;
            if (!renderer.drew_last()) throw std::runtime_error("a frame with needles turned was not drawn");
            return spent;
        });
    host::GaugeState turned = panel.state();
    for (const host::ElementState& element : turned.elements)
        result.has_sprite = result.has_sprite || element.sprite_rotation.has_value();
    if (result.has_sprite) {
        // The turned frames and their floor interleaved, so that both see
        // the same machine.
        const host::render::Image background = renderer.render(turned);
        host::render::Image target(background.width(), background.height());
        result.turned_seconds = 0;
        bench_clock::duration turned_spent{}, floor_spent{};
        for (unsigned frame = 0; frame < frames; ++frame) {
            for (host::ElementState& element : turned.elements)
                if (element.sprite_rotation) *element.sprite_rotation += 1.0;
            bench_clock::time_point start = bench_clock::now();
            {
                const host::render::Image image = renderer.render(turned);
                if (!renderer.drew_last()) throw std::runtime_error("a turned frame was not drawn");
            }
            turned_spent += bench_clock::now() - start;
            start = bench_clock::now();
            cairo_t* cr = cairo_create(target.surface());
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(cr, background.surface(), 0, 0);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            renderer.paint_sprite_textures(cr, turned);
            cairo_destroy(cr);
            cairo_surface_flush(target.surface());
            floor_spent += bench_clock::now() - start;
        }
        result.turned_seconds = std::chrono::duration<double>(turned_spent).count();
        result.floor_seconds = std::chrono::duration<double>(floor_spent).count();
    }
    if (result.has_sprite) {
        std::optional<host::render::Image> before;
        host::render::SymbolCounts codes;  // the last frame's, as the live bench keeps them
        result.sent_seconds = seconds_of(frames, [&](unsigned) {
            for (host::ElementState& element : turned.elements)
                if (element.sprite_rotation) *element.sprite_rotation += 1.0;
            const bench_clock::time_point start = bench_clock::now();
            const host::render::Image image = renderer.render(turned);
            cairo_surface_flush(image.surface());
            host::render::PixelBox box{0, 0, image.width(), image.height()};
            if (before)
                if (std::optional<host::render::PixelBox> changed = host::render::changed_box(image, *before)) box = *changed;
            std::optional<std::string> png;
            if (before) png = host::render::png_bytes_of_changes(image, *before, box, &codes);
            if (!png) png = host::render::png_bytes(image, box);
            result.sent_bytes += png->size();
            host::render::Image copy(image.width(), image.height());
            std::memcpy(cairo_image_surface_get_data(copy.surface()), cairo_image_surface_get_data(image.surface()),
                        static_cast<std::size_t>(cairo_image_surface_get_stride(image.surface())) * image.height());
            cairo_surface_mark_dirty(copy.surface());
            before = std::move(copy);
            return bench_clock::now() - start;
        });
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned frames = 2000;
    std::string folder = GAUGE_MODULE_DIR;
    std::vector<std::string> modules;
    for (int n = 1; n < argc; ++n) {
        const std::string argument = argv[n];
        if ((argument == "-n" || argument == "-m") && n + 1 < argc) {
            const std::string value = argv[++n];
            if (argument == "-m") {
                folder = value;
            } else {
                frames = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
                if (frames == 0 || frames > 10000000) {
                    std::fprintf(stderr, "render-bench: -n takes a count from 1 to 10000000\n");
                    return 2;
                }
            }
        } else if (argument == "-h" || argument == "--help" || argument[0] == '-') {
            std::fprintf(stderr, "usage: render-bench [-n FRAMES] [-m MODULE_DIR] [MODULE...]\n");
            return argument[0] == '-' && argument != "-h" && argument != "--help" ? 2 : 0;
        } else {
            modules.push_back(argument);
        }
    }
    auto resolve = [&folder](const std::string& module) {
        std::filesystem::path path(module);
        if (path.has_parent_path() || path.has_extension()) return path.string();
        return (std::filesystem::path(folder) / (module + ".so")).string();
    };
    if (modules.empty()) {
        for (const char* gauge : {"ZOLV_WIND_GAUGE", "wayfix", "radio"})
            if (std::filesystem::exists(resolve(gauge))) modules.push_back(gauge);
        if (modules.empty()) {
            std::fprintf(stderr, "render-bench: no gauge modules in %s\n", folder.c_str());
            return 2;
        }
    }

    std::printf("%-18s %9s %8s %10s %9s %9s %9s %9s %6s %9s %8s %10s\n", "gauge", "size", "frames", "frames/s",
                "ms/frame", "still ms", "turned ms", "floor ms", "ratio", "sent ms", "sent KB", "needles ms");
    int status = 0;
    for (const std::string& module : modules) {
        try {
            const Result result = measure(resolve(module), frames);
            const std::string size = std::to_string(result.width) + "x" + std::to_string(result.height);
            char turned[32] = "-";
            if (result.has_sprite) std::snprintf(turned, sizeof turned, "%.3f", 1000.0 * result.turned_seconds / result.frames);
            char floor[32] = "-", ratio[32] = "-";
            if (result.has_sprite) {
                std::snprintf(floor, sizeof floor, "%.3f", 1000.0 * result.floor_seconds / result.frames);
                std::snprintf(ratio, sizeof ratio, "%.2f", result.turned_seconds / result.floor_seconds);
            }
            char sent[32] = "-";
            if (result.has_sprite) std::snprintf(sent, sizeof sent, "%.3f", 1000.0 * result.sent_seconds / result.frames);
            char sent_kb[32] = "-";
            if (result.has_sprite) std::snprintf(sent_kb, sizeof sent_kb, "%.1f", result.sent_bytes / 1024.0 / result.frames);
            char needles[32] = "-";
            if (result.has_needle)
                std::snprintf(needles, sizeof needles, "%.3f", 1000.0 * result.needles_seconds / result.frames);
            std::printf("%-18s %9s %8u %10.0f %9.3f %9.4f %9s %9s %6s %9s %8s %10s\n", result.gauge.c_str(),
                        size.c_str(), result.frames, result.frames / result.seconds,
                        1000.0 * result.seconds / result.frames, 1000.0 * result.still_seconds / result.frames, turned,
                        floor, ratio, sent, sent_kb, needles);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "render-bench: %s: %s\n", module.c_str(), error.what());
            status = 2;
        }
    }
    return status;
}

#include "host/render/picture_command.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "host/host_error.h"
#include "host/panel.h"
#include "host/render/gauge_renderer.h"
#include "host/render/png_output.h"

namespace host::render {

std::string take_picture(const Panel& panel, const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.size() > 3) throw HostError("usage: picture FILE [SCALE] [nearest|smooth]");
    RenderOptions options;
    for (std::size_t n = 1; n < arguments.size(); ++n) {
        const std::string& word = arguments[n];
        if (word == "nearest") {
            options.filter = Filter::nearest;
        } else if (word == "smooth") {
            options.filter = Filter::smooth;
        } else if (n == 1) {
            char* end = nullptr;
            errno = 0;
            const double scale = std::strtod(word.c_str(), &end);
            if (word.empty() || end != word.c_str() + word.size() || errno == ERANGE || !(scale > 0.0) ||
                scale > 16.0)
                throw HostError("picture: the scale must be a number more than 0 and at most 16, found \"" + word +
                                "\"");
            options.scale = scale;
        } else {
            throw HostError("picture: expected nearest or smooth, found \"" + word + "\"");
        }
    }
    // The bitmaps are read when the gauge is installed.
    if (!panel.started() && panel.updates() == 0)
        throw HostError("picture: the gauge is not installed yet (use start or update first)");
    Image image;
    try {
        GaugeRenderer renderer(panel);
        image = renderer.render(options);
    } catch (const HostError&) {
        throw;
    } catch (const std::exception& error) {
        throw HostError(std::string("picture: ") + error.what());
    }
    write_png(image, arguments[0]);
    return "picture " + arguments[0] + ": " + std::to_string(image.width()) + " x " +
           std::to_string(image.height());
}

}  // namespace host::render

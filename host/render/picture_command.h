// The `picture FILE [SCALE] [nearest|smooth]` script command: writes the
// gauge as it is now to a PNG file.
#pragma once

#include <string>
#include <vector>

#include "host/script/command_table.h"

namespace host {
class Panel;
}

namespace host::render {

// The command's entry, the same in every build; `run` is left for the build
// that draws.
inline script::Command picture_command_entry() {
    return {.section = script::Section::pictures,
            .name = "picture",
            .usage = "FILE [SCALE] [nearest|smooth]",
            .help = "write the gauge as it is now to a PNG file, SCALE picture pixels per\n"
                    "gauge pixel (default 1, up to 16); nearest (default) enlarges each gauge\n"
                    "pixel, smooth draws at the picture's size",
            .least = 1,
            .most = 3,
            .linux_only = true,
            .not_live = "the bench shows the gauge itself"};
}

// `arguments` are the command's words after "picture". Returns the line the
// script prints; throws HostError for bad arguments, a file that cannot be
// written, or (in a build without the renderer) at all.
std::string take_picture(const Panel& panel, const std::vector<std::string>& arguments);

}  // namespace host::render

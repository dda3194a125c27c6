// The `picture FILE [SCALE] [nearest|smooth]` script command: writes the
// gauge as it is now to a PNG file.
#pragma once

#include <string>
#include <vector>

namespace host {
class Panel;
}

namespace host::render {

// `arguments` are the command's words after "picture". Returns the line the
// script prints; throws HostError for bad arguments, a file that cannot be
// written, or (in a build without the renderer) at all.
std::string take_picture(const Panel& panel, const std::vector<std::string>& arguments);

}  // namespace host::render

// What a gauge maker looks at over the live picture: each element (its
// kind, number, bitmap, where it is drawn, whether it shows, what it shows
// now) and each mouse rectangle (its box, cursor, help id, tooltip), and the
// words of any of those records as the host reads them from the module.
// Runs on the panel thread.
#pragma once

#include <optional>
#include <string>

namespace host {
class Panel;
}

namespace host::serve {

// {"elements":[...],"rectangles":[...]} of the gauge as it stands.
std::string inspect_gauge(const Panel& panel);

// {"record","address","words":[{"word","hex"}...]} of element N or mouse
// rectangle N (numbered as `show` numbers them), or nothing, with the
// reason, when there is no such record or its memory cannot be read.
std::optional<std::string> inspect_record(const Panel& panel, const std::string& kind, unsigned number,
                                          std::string& error);

}  // namespace host::serve

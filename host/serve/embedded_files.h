// Files built into the binary: the bench's page (index.html, app.js,
// style.css) and the gauges' scenarios, embedded by CMake at build time so
// that the server needs no files at run time.
#pragma once

#include <string_view>

namespace host::serve {

struct EmbeddedFile {
    std::string_view name;  // "index.html", "scenario/radio"
    std::string_view bytes;
};

// The file of that name, or null.
const EmbeddedFile* embedded_file(std::string_view name);

}  // namespace host::serve

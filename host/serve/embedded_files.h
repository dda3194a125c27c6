// Files built into the binary: the bench's page (index.html, app.js,
// style.css), the gauges' scenarios and the files their lines copy
// ("scenario-files/radio/tests/tune.wav"), embedded by CMake at build time so
// that the server needs no files of the checkout at run time.
#pragma once

#include <span>
#include <string_view>

namespace host::serve {

struct EmbeddedFile {
    std::string_view name;  // "index.html", "scenario/radio"
    std::string_view bytes;
};

// The file of that name, or null.
const EmbeddedFile* embedded_file(std::string_view name);
// Every file, in the order they were embedded.
std::span<const EmbeddedFile> embedded_files();

}  // namespace host::serve

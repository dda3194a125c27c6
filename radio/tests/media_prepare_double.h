// The file player's preparation as the settings tests need it: the test
// names the media that render, and every preparation is recorded. A name
// listed as a resource comes back as a path of its own, as a module
// resource comes back as the temporary file it was written to.
#pragma once

#include <string>
#include <vector>

namespace media_prepare_double {

struct Preparation {
    const char* name;  // the pointer the caller passed
    std::string text;  // what it held then
};

// Nothing renders and nothing was prepared.
void reset();
// `name` renders: media_prepare gives the name itself back.
void add_file(const std::string& name);
// `name` is a resource: media_prepare gives back `path_to_play`.
void add_resource(const std::string& name, const std::string& path_to_play);
const std::vector<Preparation>& preparations();

}  // namespace media_prepare_double

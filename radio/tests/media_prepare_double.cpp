#include "radio/tests/media_prepare_double.h"

#include <map>

#include "radio/media_player.h"

namespace media_prepare_double {
namespace {

struct Media {
    std::map<std::string, std::string> resources;  // name: path to play
    std::vector<std::string> files;
    std::vector<Preparation> preparations;
};

Media& media() {
    static Media state;
    return state;
}

}  // namespace

void reset() { media() = Media{}; }
void add_file(const std::string& name) { media().files.push_back(name); }
void add_resource(const std::string& name, const std::string& path_to_play) {
    media().resources[name] = path_to_play;
}
const std::vector<Preparation>& preparations() { return media().preparations; }

}  // namespace media_prepare_double

const char* media_prepare(const char* name) {
    auto& media = media_prepare_double::media();
    media.preparations.push_back({name, name});
    if (const auto resource = media.resources.find(name); resource != media.resources.end())
        return resource->second.c_str();
    for (const std::string& file : media.files)
        if (file == name) return name;
    return nullptr;
}

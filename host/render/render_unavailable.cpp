// Stand-ins for a build without the renderer (the Windows build of the host,
// which has no cairo): the picture command and --pictures say so. The command
// is still listed for the help; a script that draws is skipped in this build.
#include "host/host_error.h"
#include "host/render/picture_command.h"
#include "host/render/picture_series.h"
#include "host/render/window_picture.h"

namespace host::render {

std::string take_picture(const Panel&, const std::vector<std::string>&) {
    throw HostError("picture: not available in this build");
}

std::string write_window_picture(const PanelWindow&, const std::string&) {
    throw HostError("--window-picture: not available in this build");
}

struct PictureSeries::State {};

PictureSeries::PictureSeries(const std::string&) { throw HostError("--pictures: not available in this build"); }
PictureSeries::~PictureSeries() = default;
std::string PictureSeries::capture(const Panel&) { return {}; }
void PictureSeries::release(const Panel&) {}
std::vector<std::string> PictureSeries::finish() { return {}; }
std::size_t PictureSeries::pictures() const { return 0; }

}  // namespace host::render

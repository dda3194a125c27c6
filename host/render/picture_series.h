// Pictures of gauges taken step by step into one folder (panel-host
// --pictures DIR): FOLDER/<gauge>-<NNNN>.png, numbered per gauge from 0001,
// and at the end FOLDER/<gauge>-contact-sheet.png with a thumbnail of every
// picture of that gauge in order (continued in -contact-sheet-2.png and on
// when one sheet would be taller than cairo allows).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace host {
class Panel;
}

namespace host::render {

class PictureSeries {
public:
    // Makes the folder if it is missing; throws HostError when it cannot, or
    // in a build without the renderer.
    explicit PictureSeries(const std::string& folder);
    ~PictureSeries();
    PictureSeries(const PictureSeries&) = delete;
    PictureSeries& operator=(const PictureSeries&) = delete;

    // Writes the next picture of the panel's gauge as it is now and returns
    // its path; throws HostError when it cannot be written.
    std::string capture(const Panel& panel);
    // The panel is about to go (its script has ended); a later panel, even at
    // the same address, is a new one.
    void release(const Panel& panel);
    // Writes a contact sheet for each gauge pictured and returns their paths.
    std::vector<std::string> finish();

    std::size_t pictures() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace host::render

// Draws a panel window as one picture: the window's plain background colour,
// its background bitmap over it when it has one, then each gauge drawn on
// its own (GaugeRenderer) and put at its place in the window, scaled to the
// size its gauge line gives, in the order of the lines (later ones over
// earlier ones).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/render/gauge_renderer.h"
#include "host/render/image.h"
#include "host/render/window_picture.h"

namespace host {
class PanelWindow;
}

namespace host::render {

class WindowRenderer {
public:
    explicit WindowRenderer(const PanelWindow& window);
    ~WindowRenderer();
    WindowRenderer(const WindowRenderer&) = delete;
    WindowRenderer& operator=(const WindowRenderer&) = delete;

    // The window as its gauges are now, window.width() by window.height().
    Image render();

private:
    const PanelWindow& window_;
    std::vector<std::unique_ptr<GaugeRenderer>> gauges_;  // one a placed gauge, in order
    Image background_;
};

}  // namespace host::render

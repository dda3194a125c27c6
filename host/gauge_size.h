// The size a gauge is drawn at on its own: its background bitmap's (the root
// element's image, with its offset), or what its elements cover when it has
// none. The renderer draws a gauge at this size; a panel window scales it to
// the size its gauge line gives.
#pragma once

namespace host {

class Panel;
struct GaugeState;

struct GaugeSize {
    int width = 1;
    int height = 1;
};

// `state` is a state of `panel`'s gauge (its bitmaps are the panel's).
GaugeSize gauge_size(const Panel& panel, const GaugeState& state);

}  // namespace host

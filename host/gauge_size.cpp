#include "host/gauge_size.h"

#include <algorithm>
#include <cstdint>

#include "host/layout.h"
#include "host/panel.h"

namespace host {

GaugeSize gauge_size(const Panel& panel, const GaugeState& state) {
    if (!state.elements.empty()) {
        const ElementState& root = state.elements.front();
        if (root.kind == layout::element::static_image || root.kind == layout::element::icon) {
            const auto bitmap = panel.elements().bitmap_size(root.kind == layout::element::icon ? root.shown_bitmap
                                                                                                  : root.bitmap_id);
            if (bitmap && bitmap->first > 0 && bitmap->second > 0)
                return {std::max(1, root.x + bitmap->first), std::max(1, root.y + bitmap->second)};
        }
    }
    // No background: what the elements cover.
    GaugeSize size;
    auto cover = [&size](std::int64_t right, std::int64_t bottom) {
        size.width = static_cast<int>(std::clamp<std::int64_t>(right, size.width, 4096));
        size.height = static_cast<int>(std::clamp<std::int64_t>(bottom, size.height, 4096));
    };
    for (const ElementState& element : state.elements) {
        if (element.kind == layout::element::string) {
            cover(std::int64_t{element.x} + element.width, std::int64_t{element.y} + element.height);
            continue;
        }
        std::int32_t id = element.kind == layout::element::icon ? element.shown_bitmap : element.bitmap_id;
        if (element.kind == layout::element::sprite) id += 3;
        if (const auto bitmap = panel.elements().bitmap_size(id)) {
            const auto [width, height] = *bitmap;
            const int reach = element.kind == layout::element::needle ? std::max(width, height) : 0;
            cover(std::int64_t{element.x} + std::max(width, reach), std::int64_t{element.y} + std::max(height, reach));
        }
    }
    return size;
}

}  // namespace host


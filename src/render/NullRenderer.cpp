/*
 * Records draw requests instead of drawing them. RenderEye appends a pass to the pending list, and
 * Composite turns that list into the last frame, which LastPass searches.
 */
#include "render/NullRenderer.h"

#include "render/DrawOrder.h"

namespace render {

void NullRenderer::RenderEye(Eye eye, const RenderCamera& camera, std::span<const DrawItem> items,
                             std::span<const OverlayItem> overlays) {
    EyePass pass{eye, camera, std::vector<DrawItem>(items.begin(), items.end()), {},
                 std::vector<OverlayItem>(overlays.begin(), overlays.end())};
    for (const DrawItem* item : VisibleInDrawOrder(camera, items)) pass.drawn.push_back(*item);
    pending_.push_back(std::move(pass));
}

void NullRenderer::Composite() {
    // The whole list moves over, so a composite with no passes before it leaves an empty last
    // frame.
    lastFrame_ = std::move(pending_);
    pending_.clear();
    ++compositeCount_;
}

std::vector<std::uint8_t> NullRenderer::ReadPixels() {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(frameSize_.width > 0 ? frameSize_.width : 0) *
                                 static_cast<std::size_t>(frameSize_.height > 0 ? frameSize_.height : 0) * 4);
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
}

const NullRenderer::EyePass* NullRenderer::LastPass(Eye eye) const {
    // Searched backwards so that the latest pass wins if an eye was rendered twice. The pointer
    // goes stale at the next Composite.
    for (auto it = lastFrame_.rbegin(); it != lastFrame_.rend(); ++it) {
        if (it->eye == eye) return &*it;
    }
    return nullptr;
}

}  // namespace render

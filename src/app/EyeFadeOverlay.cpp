#include "app/EyeFadeOverlay.h"

#include "device/VR_ScreenFade.h"
#include "engine/SceneObject.h"

namespace app {

void AddEyeFadeOverlay(const engine::Camera& camera, render::Eye /*eye*/, std::vector<render::OverlayItem>& out) {
    // An eye anchor carries one fade. A switched-off fade draws nothing, as a
    // switched-off component gets no drawing call.
    const auto* fade = camera.gameObject().GetComponent<device::VR_ScreenFade>();
    if (!fade || !fade->isActiveAndEnabled()) return;
    if (auto color = fade->OverlayColor()) out.push_back(render::OverlayItem::Fade(*color));
}

}  // namespace app

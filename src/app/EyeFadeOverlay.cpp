#include "app/EyeFadeOverlay.h"

#include "device/VR_ScreenFade.h"
#include "engine/SceneObject.h"

namespace app {

void AddEyeFadeOverlay(const engine::Camera& camera, render::Eye /*eye*/, std::vector<render::OverlayItem>& out) {
    for (const device::VR_ScreenFade* fade : camera.gameObject().GetComponents<device::VR_ScreenFade>()) {
        // A switched-off fade draws nothing, as a switched-off component gets no drawing call.
        if (!fade->isActiveAndEnabled()) continue;
        if (auto color = fade->OverlayColor()) out.push_back(render::OverlayItem::Fade(*color));
    }
}

}  // namespace app

#pragma once
// The eye fade drawn by the renderer: after an eye camera has drawn, the
// fade overlay of that camera's object (VR_ScreenFade), while it is switched
// on and its overlay is drawn, as one quad over the whole eye in the fade's
// colour and alpha. Other cameras get nothing, so what the UI camera draws
// afterwards stays visible.
#include <vector>

#include "engine/Camera.h"
#include "render/DrawItem.h"
#include "render/RenderTypes.h"

namespace app {

// A SceneRenderer overlay source.
void AddEyeFadeOverlay(const engine::Camera& camera, render::Eye eye, std::vector<render::OverlayItem>& out);

}  // namespace app

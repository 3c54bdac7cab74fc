#pragma once
// The standalone viewer scene "StandaloneViewer", assembled in code: the
// viewer master on the intent object with its menu controller, the scene's
// catalogue with the two eye sky meshes, "UI" with the backdrop, the
// look-down menu and its buttons, the loading panel and the panel that asks
// to confirm leaving a live session, the phone-viewer rig, the points of
// interest, the ambient audio, the input layer and the face-texture receiver.
#include "engine/Engine.h"

namespace app {

void BuildStandaloneScene(engine::Engine& engine);

}  // namespace app

#pragma once
// The scene parts of the points of interest, built in code: the marker
// templates of the five spot kinds, the floorplan marker and the two markup
// markers, and the scene assembly of the evaluators, the panels, the link
// confirmation, the floorplan navigator and the spotlight.
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"

namespace device {
class VR_UI_CursorFade;
}
namespace engine {
class Camera;
}
namespace platform {
class AudioClipLoader;
}
namespace viewer {
class VREMaster;
}

namespace poi {

// The colour of each marker kind's inner picture (the render finds them by it).
struct MarkerColours {
    static constexpr engine::Color kHotspot{0.95f, 0.35f, 0.1f, 1.0f};
    static constexpr engine::Color kAudspot{0.1f, 0.85f, 0.3f, 1.0f};
    static constexpr engine::Color kTextspot{0.15f, 0.4f, 0.95f, 1.0f};
    static constexpr engine::Color kImagespot{0.95f, 0.85f, 0.1f, 1.0f};
    static constexpr engine::Color kVideospot{0.85f, 0.2f, 0.85f, 1.0f};
};
// The size of a marker's face, in metres.
inline constexpr float kMarkerSize = 0.3f;

void RegisterPoiTemplates(engine::Engine& engine);

struct PoiSceneLinks {
    engine::SceneObject* uiRoot = nullptr;
    viewer::VREMaster* catalogue = nullptr;
    viewer::Link<viewer::CameraRig> rig;
    engine::Camera* uiCamera = nullptr;
    engine::SceneObject* dragMenu = nullptr;
    device::VR_UI_CursorFade* cursorFade = nullptr;
    platform::AudioClipLoader* clipLoader = nullptr;
};
// Adds the points of interest to the scene being built.
void BuildPointsOfInterest(engine::Engine& engine, const PoiSceneLinks& links);

}  // namespace poi

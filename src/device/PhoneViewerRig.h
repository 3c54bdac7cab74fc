#pragma once
// Builds the phone-viewer camera rig in a scene, wired to its facade:
//
//   "VR_CameraRig"                 VR_SDKWrapper
//     "OVRCameraRig"               the headset rig, switched off by the facade
//     "CardboardCamera"            StereoController; at the eye height, turned by callers
//       "Head"                     the head pose (the kit moves it each frame)
//         "CenterEye"              centre camera, tagged "MainCamera"; draws and clears nothing
//           "CenterLeftEye", "CenterRightEye"
//           "LeftEye"              left eye camera (not "RSky") with its VR_ScreenFade
//           "RightEye"             right eye camera (not "LSky") with its VR_ScreenFade
//           "UICamera"             the camera of the world-space panels (layer "UI")
//
// The eye anchors sit half the lens separation of the kit's built-in profile
// to each side; the renderer places the eyes from the device's profile.
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Handle.h"

namespace device {

class VR_SDKWrapper;
class VR_ScreenFade;

struct PhoneViewerRig {
    static constexpr float kEyeHeight = 1.4f;

    engine::SceneObject* root = nullptr;
    VR_SDKWrapper* wrapper = nullptr;
    engine::Camera* leftCamera = nullptr;
    engine::Camera* rightCamera = nullptr;
    engine::Camera* uiCamera = nullptr;
    VR_ScreenFade* leftFade = nullptr;
    VR_ScreenFade* rightFade = nullptr;

    // The rig is built switched off and switched on once wired, so every
    // component wakes with its links set. `canvases` get the UI camera as
    // their event camera.
    static PhoneViewerRig Build(engine::Engine& engine, const std::vector<engine::Canvas*>& canvases = {},
                                engine::SceneObject* parent = nullptr);
};

}  // namespace device

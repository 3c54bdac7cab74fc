#pragma once
// What the viewer needs of the camera rig facade: the rig's root (turned to
// give the user a heading), the head pose, the eye anchors with their
// cameras, the UI camera, recentring, the stereo screen fade, and the device
// orientation that decides the eye swap. SDKWrapperRig serves it over the
// rig facade; tests use a recording fake. A transform the rig lacks is none.
#include <cstdint>

#include "engine/Math.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace viewer {

enum class ScreenFadeMode : std::int32_t { FadeIn = 0, FadeOut = 1, FadeOutIn = 2 };

// The platform's device orientations.
enum class DeviceOrientation : std::int32_t {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

class CameraRig {
public:
    virtual ~CameraRig() = default;

    virtual engine::Transform* prefabTransform() = 0;
    virtual engine::Transform* headPose() = 0;
    // The head's world orientation, the rig's heading included.
    virtual engine::Quaternion headPoseOrientation() const = 0;
    // The inverse of the head orientation captured before the first frame.
    virtual engine::Quaternion headPoseInitialOrientation() const = 0;
    virtual engine::Transform* leftEyeAnchor() = 0;
    virtual engine::Transform* rightEyeAnchor() = 0;
    virtual engine::Transform* centerEyeAnchor() = 0;
    // The camera world-space panels cast pointer rays from; may be none.
    virtual engine::Camera* UI_Camera() = 0;
    virtual void Recenter() = 0;
    virtual void ScreenFade(float fadeTime, ScreenFadeMode fadeMode, bool clearFlag) = 0;
    virtual DeviceOrientation deviceOrientation() const = 0;
};

}  // namespace viewer

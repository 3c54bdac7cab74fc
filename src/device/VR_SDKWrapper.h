#pragma once
// The camera rig facade: the one component through which the rest of the
// system reaches the rig: the head pose and its orientation, the eye anchors,
// the root that callers turn to give the user a heading, recentring, the head
// orientation taken at start, the camera of the world-space panels and the
// stereo screen fade of both eyes. This system always runs the phone-viewer
// rig; the headset rig is switched off when the facade is created.
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "platform/StereoController.h"

namespace device {

class VR_ScreenFade;

class VR_SDKWrapper : public engine::Component {
public:
    enum class VR_SDK_TYPE { OCULUS = 0, CARDBOARD = 1 };
    enum class ScreenFadeMode { FadeIn = 0, FadeOut = 1, FadeOutIn = 2 };

    static constexpr float kBrightness = 0.8f;
    static constexpr float kBrightnessDelay = 0.2f;

    VR_SDK_TYPE _VR_SDK_MODE = VR_SDK_TYPE::CARDBOARD;
    engine::Handle<engine::SceneObject> OVRCameraRigPrefab;
    engine::Handle<engine::Camera> OVR_UI_Camera;
    engine::Handle<engine::SceneObject> OVR_CenterLeftAnchor;
    engine::Handle<engine::SceneObject> OVR_CenterRightAnchor;
    engine::Handle<engine::SceneObject> CardboardCameraPrefab;
    engine::Handle<engine::Camera> CB_UI_Camera;
    // Found on CardboardCameraPrefab when the facade is created.
    engine::Handle<platform::StereoController> CB_Camera;
    engine::Handle<engine::SceneObject> CB_HeadPose;
    engine::Handle<engine::SceneObject> CB_CenterAnchor;
    engine::Handle<engine::SceneObject> CB_CenterLeftAnchor;
    engine::Handle<engine::SceneObject> CB_CenterRightAnchor;
    engine::Handle<engine::Camera> CB_CenterCamera;
    engine::Handle<engine::SceneObject> CB_LeftAnchor;
    engine::Handle<engine::SceneObject> CB_RightAnchor;
    std::vector<engine::Handle<engine::Canvas>> UI_Canvas;
    // The inverse of the head orientation taken before the first frame; identity until then.
    engine::Quaternion initialRot{1.0f, 0.0f, 0.0f, 0.0f};
    // The camera of the world-space panels: their event camera and the gaze's origin.
    engine::Handle<engine::Camera> UI_Camera;
    engine::RoutineHandle screenFadeLEnumerator;
    engine::RoutineHandle screenFadeREnumerator;

    VR_SDK_TYPE VR_SDK_MODE() const { return _VR_SDK_MODE; }
    // Transforms of the rig's objects; nullptr where the rig lacks one.
    engine::Transform* headPose() const { return TransformOf(CB_HeadPose); }
    engine::Transform* prefabTransform() const { return TransformOf(CardboardCameraPrefab); }
    engine::Transform* leftEyeAnchor() const { return TransformOf(CB_LeftAnchor); }
    engine::Transform* rightEyeAnchor() const { return TransformOf(CB_RightAnchor); }
    engine::Transform* centerEyeAnchor() const { return TransformOf(CB_CenterAnchor); }
    engine::Transform* centerLeftEyeAnchor() const { return TransformOf(CB_CenterLeftAnchor); }
    engine::Transform* centerRightEyeAnchor() const { return TransformOf(CB_CenterRightAnchor); }
    // The world rotation of the centre eye anchor: the head including the rig's heading.
    engine::Quaternion headPoseOrientation() const;
    engine::Quaternion headPoseInitialOrientation() const { return initialRot; }

    // Asks the stereo kit to recentre the head tracking on the current heading.
    void Recenter();
    // initialRot = the inverse of the kit's current head orientation.
    void ResetInitialOrientation();
    // Fades both eyes in, out, or out and in over fadeTime seconds, stopping
    // the fades it started before. clearFlag changes nothing.
    void ScreenFade(float fadeTime, ScreenFadeMode fadeMode, bool clearFlag);

protected:
    void Awake() override;
    void Start() override;

private:
    static engine::Transform* TransformOf(const engine::Handle<engine::SceneObject>& object);
    engine::Routine SetBrightnessLater();
};

}  // namespace device

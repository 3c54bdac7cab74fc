/*
 * Serves the viewer's rig interface from the device wrapper, looking through the handle on each
 * call. Without a wrapper, transforms and the camera are null, orientations are identity, and
 * recentring and fading do nothing.
 */
#include "viewer/SDKWrapperRig.h"

#include "platform/DeviceServices.h"
#include "platform/Display.h"

namespace viewer {

void SDKWrapperRig::Awake() {
    if (!wrapper) wrapper = GetComponent<device::VR_SDKWrapper>();
}

engine::Transform* SDKWrapperRig::prefabTransform() { return wrapper ? wrapper->prefabTransform() : nullptr; }
engine::Transform* SDKWrapperRig::headPose() { return wrapper ? wrapper->headPose() : nullptr; }
engine::Quaternion SDKWrapperRig::headPoseOrientation() const {
    // Identity is a neutral fallback: multiplying by it leaves a rotation unchanged.
    return wrapper ? wrapper->headPoseOrientation() : engine::Quat::Identity();
}
engine::Quaternion SDKWrapperRig::headPoseInitialOrientation() const {
    return wrapper ? wrapper->headPoseInitialOrientation() : engine::Quat::Identity();
}
engine::Transform* SDKWrapperRig::leftEyeAnchor() { return wrapper ? wrapper->leftEyeAnchor() : nullptr; }
engine::Transform* SDKWrapperRig::rightEyeAnchor() { return wrapper ? wrapper->rightEyeAnchor() : nullptr; }
engine::Transform* SDKWrapperRig::centerEyeAnchor() { return wrapper ? wrapper->centerEyeAnchor() : nullptr; }
engine::Camera* SDKWrapperRig::UI_Camera() { return wrapper ? wrapper->UI_Camera.get() : nullptr; }

void SDKWrapperRig::Recenter() {
    if (wrapper) wrapper->Recenter();
}

void SDKWrapperRig::ScreenFade(float fadeTime, ScreenFadeMode fadeMode, bool clearFlag) {
    if (!wrapper) return;
    // The mode crosses over by its number, so both enums must keep the same values; FadeOutIn, for
    // one, arrives as 2.
    wrapper->ScreenFade(fadeTime, static_cast<device::VR_SDKWrapper::ScreenFadeMode>(static_cast<int>(fadeMode)),
                        clearFlag);
}

DeviceOrientation SDKWrapperRig::deviceOrientation() const {
    const platform::Display* display = platform::DeviceServices::Current().display;
    // The display's orientation is also converted by number, so 3 reads as LandscapeLeft. With no
    // display registered the result is Unknown.
    return display ? static_cast<DeviceOrientation>(static_cast<int>(display->orientation)) : DeviceOrientation::Unknown;
}

}  // namespace viewer

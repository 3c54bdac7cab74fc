#pragma once
// The viewer's camera rig over the rig facade VR_SDKWrapper of the same
// object, with the device orientation read from the display.
#include "device/VR_SDKWrapper.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "viewer/CameraRig.h"

namespace viewer {

class SDKWrapperRig : public engine::Component, public CameraRig {
public:
    std::string TypeName() const override { return "SDKWrapperRig"; }

    engine::Handle<device::VR_SDKWrapper> wrapper;

    engine::Transform* prefabTransform() override;
    engine::Transform* headPose() override;
    engine::Quaternion headPoseOrientation() const override;
    engine::Quaternion headPoseInitialOrientation() const override;
    engine::Transform* leftEyeAnchor() override;
    engine::Transform* rightEyeAnchor() override;
    engine::Transform* centerEyeAnchor() override;
    engine::Camera* UI_Camera() override;
    void Recenter() override;
    void ScreenFade(float fadeTime, ScreenFadeMode fadeMode, bool clearFlag) override;
    DeviceOrientation deviceOrientation() const override;

protected:
    void Awake() override;
};

}  // namespace viewer

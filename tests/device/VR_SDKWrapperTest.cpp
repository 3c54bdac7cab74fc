/*
 * Builds a phone viewer rig in a test engine and checks the wrapper on it: which camera rig is
 * active, how the head pose follows the XR centre eye, and what start-up changes in XR and in the
 * screen brightness. Build alone gives the state right after creation. The first Frame takes the
 * start pose, so the centre eye has to be set before it.
 */
#include "device/VR_SDKWrapper.h"

#include "DeviceTestSupport.h"
#include "device/PhoneViewerRig.h"
#include "platform/FakeDeviceBridge.h"
#include "platform/NeckModel.h"
#include "platform/Services.h"

using device::PhoneViewerRig;
using engine::Quat::Euler;
using engine::Quat::EulerAngles;

namespace {

class VR_SDKWrapperTest : public devicetest::DeviceTest {
protected:
    platform::FakeDeviceBridge bridge;
};

}  // namespace

TEST_F(VR_SDKWrapperTest, CreationSwitchesToThePhoneRigAndWiresTheCanvases) {
    auto& canvasObject = engine.CreateObject("Canvas");
    auto& canvas = canvasObject.AddComponent<engine::Canvas>();
    auto rig = PhoneViewerRig::Build(engine, {&canvas});
    const auto& w = *rig.wrapper;
    EXPECT_FALSE(w.OVRCameraRigPrefab->activeSelf());
    EXPECT_TRUE(w.CardboardCameraPrefab->activeSelf());
    EXPECT_EQ(w.VR_SDK_MODE(), device::VR_SDKWrapper::VR_SDK_TYPE::CARDBOARD);
    EXPECT_TRUE(w.CB_Camera);
    EXPECT_EQ(w.UI_Camera.get(), rig.uiCamera);
    EXPECT_EQ(canvas.worldCamera.get(), rig.uiCamera);
    EXPECT_EQ(display.sleepTimeout, -1);
    EXPECT_EQ(w.headPoseInitialOrientation(), engine::Quat::Identity());
}

TEST_F(VR_SDKWrapperTest, StartTakesTheInitialOrientationDimsLaterAndSwitchesXrOff) {
    platform::Services platformServices;
    platformServices.device = &bridge;
    // The scope has to cover the rig's frames, because the brightness is read back from this
    // bridge.
    platform::ScopedServices scoped(platformServices);
    xr.SetEnabled(true);
    xr.SetCenterEye(Euler(10, 30, 0));
    auto rig = PhoneViewerRig::Build(engine);
    Frame(0.1);
    // The wrapper keeps the start pose inverted, so multiplying a later head pose by it cancels
    // the turn the user started with.
    const engine::Quaternion expected = engine::Quat::Inverse(Euler(10, 30, 0));
    EXPECT_LT(engine::Quat::Angle(rig.wrapper->headPoseInitialOrientation(), expected), 1e-3f);
    EXPECT_FALSE(xr.enabled());
    EXPECT_EQ(xr.loadedDeviceName(), "cardboard");
    EXPECT_FLOAT_EQ(bridge.GetScreenBrightness(), 1.0f);
    // Full brightness at 0.1 s and 0.8 at 0.3 s show that the dimming is a delayed step.
    Frame(0.1);
    Frame(0.1);
    EXPECT_FLOAT_EQ(bridge.GetScreenBrightness(), 0.8f);
}

TEST_F(VR_SDKWrapperTest, HeadOrientationIncludesTheRigHeadingAndRecenterReachesXr) {
    auto rig = PhoneViewerRig::Build(engine);
    rig.wrapper->prefabTransform()->SetLocalRotation(Euler(0, 90, 0));
    xr.SetCenterEye(Euler(20, 30, 0));
    Frame();
    engine::Vector3 e = EulerAngles(rig.wrapper->headPoseOrientation());
    // The yaw adds up to 90 from the rig plus 30 from the eye; the pitch of 20 comes from the eye
    // alone.
    EXPECT_NEAR(e.y, 120.0f, 1e-3f);
    EXPECT_NEAR(e.x, 20.0f, 1e-3f);
    // The eyes follow the head, half the lens separation to each side.
    engine::Vector3 left = rig.wrapper->leftEyeAnchor()->position();
    engine::Vector3 right = rig.wrapper->rightEyeAnchor()->position();
    EXPECT_NEAR(glm::length(right - left), 0.06f, 1e-5f);
    const engine::Vector3 neck = platform::NeckModelPosition(Euler(20, 30, 0), 1.0f);
    EXPECT_LT(glm::length(rig.wrapper->headPose()->localPosition() - neck), 1e-6f);
    // The relative orientation is the head turned back by its start pose.
    engine::Vector3 rel =
        EulerAngles(rig.wrapper->headPoseOrientation() * rig.wrapper->headPoseInitialOrientation());
    // The start pose was taken with the eye already at (20, 30), so its inverse removes both
    // angles and leaves the rig's 90.
    EXPECT_NEAR(rel.y, 90.0f, 1e-3f);

    rig.wrapper->Recenter();
    EXPECT_EQ(xr.recenterCount, 1);
}

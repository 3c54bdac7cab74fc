/*
 * Acts as the facade of the camera rig: it selects the phone rig, passes on recentring, and runs
 * fades on both eyes. Awake has to come first, because it installs the device class and fills
 * CB_Camera and UI_Camera, which Start, Recenter and other components read. Start then takes the
 * reference orientation and begins the delayed brightness change. Rig parts are reached through
 * handles and tested before use, so a missing one leads to a default, a fallback to the kit
 * itself, or a skipped step.
 */
#include "device/VR_SDKWrapper.h"

#include "device/PhoneViewerDevice.h"
#include "device/VR_ScreenFade.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/DeviceBridge.h"
#include "platform/DeviceServices.h"
#include "platform/Display.h"
#include "platform/Services.h"
#include "platform/StereoKit.h"
#include "platform/XrDevice.h"

namespace device {

// Gives null when the handle has no object, so callers must test the result before using it.
engine::Transform* VR_SDKWrapper::TransformOf(const engine::Handle<engine::SceneObject>& object) {
    engine::SceneObject* o = object.get();
    return o ? &o->transform() : nullptr;
}

engine::Quaternion VR_SDKWrapper::headPoseOrientation() const {
    const engine::Transform* center = centerEyeAnchor();
    // Without a centre eye the head reads as unturned, so the idle detectors, which call this on
    // each fixed step, see a constant value and no movement.
    return center ? center->rotation() : engine::Quat::Identity();
}

void VR_SDKWrapper::Awake() {
    // The kit makes its device on the first request; this system's device is the phone viewer.
    PhoneViewerDevice::Install();
    if (engine::SceneObject* headset = OVRCameraRigPrefab.get()) headset->SetActive(false);
    if (engine::SceneObject* phone = CardboardCameraPrefab.get()) {
        phone->SetActive(true);
        // Stays empty when there is no phone rig; Recenter and ResetInitialOrientation then turn
        // to the kit's single instance.
        CB_Camera = phone->GetComponent<platform::StereoController>();
    }
    for (const auto& canvas : UI_Canvas) {
        // The world camera is what a canvas uses for its pointer events, so each canvas still
        // present gets the UI camera, the same one published as UI_Camera below.
        if (engine::Canvas* c = canvas.get()) c->worldCamera = CB_UI_Camera;
    }
    _VR_SDK_MODE = VR_SDK_TYPE::CARDBOARD;
    UI_Camera = CB_UI_Camera;
    if (platform::Display* display = platform::DeviceServices::Current().display) {
        display->sleepTimeout = platform::Display::kNeverSleep;
    }
}

void VR_SDKWrapper::Start() {
    ResetInitialOrientation();
    StartCoroutine(SetBrightnessLater());
    if (platform::XrDevice* xr = platform::DeviceServices::Current().xr) {
        xr->SetEnabled(false);
        xr->LoadDeviceByName("cardboard");
    }
}

// The device service is looked up after the wait, so the one present at that moment is used, and
// without one nothing happens.
engine::Routine VR_SDKWrapper::SetBrightnessLater() {
    co_await engine::WaitForSeconds(kBrightnessDelay);
    if (platform::DeviceBridge* bridge = platform::Services::Current().device) bridge->SetScreenBrightness(kBrightness);
}

void VR_SDKWrapper::Recenter() {
    if (platform::StereoController* kit = CB_Camera.get()) {
        kit->Recenter();
    } else {
        platform::StereoKit::Instance().Recenter();
    }
}

void VR_SDKWrapper::ResetInitialOrientation() {
    const platform::StereoController* kit = CB_Camera.get();
    const platform::HeadPose& pose =
        kit ? kit->CurrentHeadPose() : platform::StereoKit::Instance().HeadPoseAt(engine().frameTime().frameCount);
    // The inverse is stored so that combining it with a later head rotation gives the turn since
    // this moment: a head turned 30 degrees about the vertical stores -30, and the two cancel out.
    initialRot = engine::Quat::Inverse(pose.rotation);
}

void VR_SDKWrapper::ScreenFade(float fadeTime, ScreenFadeMode fadeMode, bool /*clearFlag*/) {
    engine::Transform* leftAnchor = leftEyeAnchor();
    engine::Transform* rightAnchor = rightEyeAnchor();
    VR_ScreenFade* left = leftAnchor ? leftAnchor->gameObject().GetComponent<VR_ScreenFade>() : nullptr;
    VR_ScreenFade* right = rightAnchor ? rightAnchor->gameObject().GetComponent<VR_ScreenFade>() : nullptr;
    // Both eyes need a fade component. If either is missing nothing changes on the other, so the
    // two eyes can't end up faded differently.
    if (!left || !right) {
        engine::Debug::LogWarning("VR_SDKWrapper: No VR_ScreenFader attached to camera");
        return;
    }
    // The times are set before the fades are made, so the new routines find the new duration.
    left->fadeTime = fadeTime;
    right->fadeTime = fadeTime;
    auto make = [fadeMode](VR_ScreenFade& eye) -> engine::Routine {
        switch (fadeMode) {
            case ScreenFadeMode::FadeIn:
                return eye.FadeIn(true);
            case ScreenFadeMode::FadeOut:
                return eye.FadeOut(false);
            case ScreenFadeMode::FadeOutIn:
                return eye.FadeOutIn();
        }
        // Not reached for the three modes, and other values leave the method before `make` is
        // called; it gives the lambda a result on every path.
        return {};
    };
    if (fadeMode != ScreenFadeMode::FadeIn && fadeMode != ScreenFadeMode::FadeOut &&
        fadeMode != ScreenFadeMode::FadeOutIn) {
        return;  // a mode outside the three: only the times change
    }
    // Each eye's previous fade is stopped before its new one is started, so two routines don't
    // work on the same eye. The values kept from StartCoroutine are what the next call stops.
    StopCoroutine(screenFadeLEnumerator);
    engine::Routine leftFade = make(*left);
    StopCoroutine(screenFadeREnumerator);
    engine::Routine rightFade = make(*right);
    screenFadeLEnumerator = StartCoroutine(std::move(leftFade));
    screenFadeREnumerator = StartCoroutine(std::move(rightFade));
}

}  // namespace device

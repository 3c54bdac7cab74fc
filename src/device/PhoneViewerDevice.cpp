/*
 * Supplies the stereo kit with a head pose on each UpdateState and a viewer profile on each
 * UpdateScreenData. Install registers the factory through which the kit makes the device. The pose
 * joins the centre-eye rotation with a position from the neck model. The profile joins the
 * measured screen size with lens data from the provider or, when reading or checking that data
 * fails, from a built-in viewer. A missing display, XR or parameter service leads to a default or
 * a skipped step.
 */
#include "device/PhoneViewerDevice.h"

#include <algorithm>
#include <string>

#include "device/DisplayMetricsAndroid.h"
#include "device/FloatText.h"
#include "engine/Debug.h"
#include "platform/DeviceServices.h"
#include "platform/Display.h"
#include "platform/NeckModel.h"
#include "platform/StereoKit.h"
#include "platform/ViewerParameters.h"

namespace device {

using engine::Debug;

// UpdateState hands this same vector to the XR device each time, so room for eight states is
// reserved once up front.
PhoneViewerDevice::PhoneViewerDevice(platform::StereoKit& kit) : StereoDevice(kit) { nodeStatesCache.reserve(8); }

void PhoneViewerDevice::Install() {
    platform::StereoKit& kit = platform::StereoKit::Instance();
    // An existing device or factory wins, so a repeated call changes nothing. To take effect, the
    // call must come before the kit has a device.
    if (kit.hasDevice() || kit.hasDeviceFactory()) return;
    kit.SetDeviceFactory([](platform::StereoKit& k) { return std::make_unique<PhoneViewerDevice>(k); });
}

void PhoneViewerDevice::UpdateState() {
    // Identity is the starting value, so with no XR device, or no centre-eye state in the list,
    // the head looks straight ahead.
    engine::Quaternion rotation = engine::Quat::Identity();
    if (platform::XrDevice* xr = platform::DeviceServices::Current().xr) {
        xr->GetNodeStates(nodeStatesCache);
        for (const auto& state : nodeStatesCache) {
            // A centre-eye state that yields no rotation doesn't end the search; the first one
            // that does ends it.
            if (state.nodeType == platform::XrNode::CenterEye && state.TryGetRotation(rotation)) break;
        }
    } else {
        nodeStatesCache.clear();
    }
    SetHeadPose(platform::NeckModelPosition(rotation, kit().neckModelScale(), neckOffset), rotation);
}

int PhoneViewerDevice::KitAlignment(int providerAlignment) {
    // Subtracting from 1 flips the order: 0 gives 1, 1 gives 0 and 2 gives -1, while 3 is outside
    // the range and stays 3.
    return providerAlignment >= 0 && providerAlignment <= 2 ? 1 - providerAlignment : providerAlignment;
}

void PhoneViewerDevice::UpdateScreenData() {
    // Used when there is no display service. It is a local of the whole method because the
    // reference `display` may refer to it until the end.
    const platform::Display fallback;
    const platform::DeviceServices& services = platform::DeviceServices::Current();
    const platform::Display& display = services.display ? *services.display : fallback;

    Debug::Log("UpdateScreenData: UPDATING CARDBOARD PROFILE...");
    Debug::Log("UpdateScreenData: DISPLAY DIM. " + std::to_string(display.SystemWidth()) + " x " +
               std::to_string(display.SystemHeight()));
    Debug::Log("UpdateScreenData: SCREEN DIM. " + std::to_string(display.width) + " x " +
               std::to_string(display.height));
    Debug::Log("UpdateScreenData: SCREEN METRICS DIM. " + std::to_string(DisplayMetricsAndroid::WidthPixels()) +
               " x " + std::to_string(DisplayMetricsAndroid::HeightPixels()) + " | " +
               FloatText(DisplayMetricsAndroid::XDPI()));
    Debug::Log("UpdateScreenData: CALCULATING NEW SCREEN PARAMS...");

    // Pixels over dots per inch give inches, and 0.0254 turns inches into metres: 1920 pixels at
    // 400 dpi are 4.8 inches, or 0.12192 m. Each axis uses its own density.
    const float width = static_cast<float>(display.width) / DisplayMetricsAndroid::XDPI() * 0.0254f;
    const float height = static_cast<float>(display.height) / DisplayMetricsAndroid::YDPI() * 0.0254f;
    Debug::Log("UpdateScreenData: NEW SCREEN PARAMS : " + FloatText(width) + " " + FloatText(height));

    platform::ViewerParametersResult read =
        services.viewerParameters ? services.viewerParameters->ReadDeviceParams()
                                  : platform::ViewerParametersResult::Failure("no viewer parameter provider");
    if (read.parameters) {
        // Parameters that were read but don't pass the check are turned into a failure carrying
        // the reason, so the single test below sends both kinds of failure to the built-in
        // profile.
        if (auto why = platform::CheckViewerParameters(*read.parameters)) {
            read = platform::ViewerParametersResult::Failure(*why);
        }
    }

    platform::ViewerProfile profile;
    if (read.parameters) {
        const platform::ViewerParameters& p = *read.parameters;
        profile.screen = {width, height, kScreenBorder};
        profile.lenses.separation = p.interLensDistance;
        profile.lenses.offset = p.trayToLensDistance;
        profile.lenses.screenDistance = p.screenToLensDistance;
        profile.lenses.alignment = KitAlignment(p.verticalAlignment);
        const auto& a = p.leftEyeFieldOfViewAngles;
        profile.maxFov = {a[0], a[1], a[2], a[3]};
        profile.distortion = platform::LensDistortion(p.distortionCoefficients[0], p.distortionCoefficients[1]);
        // The provider's coefficients describe one direction only; the inverse is approximated
        // from them, so it has to be recomputed whenever they change.
        profile.inverseDistortion = platform::StereoKit::ApproximateInverse(profile.distortion, 1.0f, 100);
        SetProfile(std::move(profile));
        Debug::Log("UpdateScreenData: CARDBOARD PROFILE UPDATED");
    } else {
        Debug::Log("CB EXCEPTION: " + read.error);
        Debug::Log("SCREEN DIMENSIONS :" + FloatText(width) + " " + FloatText(height));
        platform::ViewerType type = platform::ViewerType::CardboardJun2014;
        // Taking the larger side makes the choice independent of portrait or landscape: 0.122 m by
        // 0.069 m is below 0.134 m and gets the small viewer, 0.140 m by 0.070 m doesn't.
        if (std::max(width, height) < kSmallScreen) {
            Debug::Log("UpdateScreenData: DEFAULTING TO HomidoMini");
            type = platform::ViewerType::HomidoMini;
        } else {
            Debug::Log("UpdateScreenData: DEFAULTING TO CardboardJun2014");
        }
        const platform::ViewerProfile builtIn = platform::StereoKit::BuiltInProfile(type, kit().settings().screenSize);
        // Lenses, field of view and distortion come from the built-in profile, but the screen
        // stays the measured one.
        profile.screen = {width, height, kScreenBorder};
        profile.lenses = builtIn.lenses;
        profile.maxFov = builtIn.maxFov;
        profile.distortion = builtIn.distortion;
        profile.inverseDistortion = builtIn.inverseDistortion;
        SetProfile(std::move(profile));
    }
    // Both branches have set the profile by now. The eyes are computed from it before the change
    // is announced, so whoever reacts to the mark finds matching eyes.
    ComputeEyesFromProfile();
    MarkProfileChanged();
}

void PhoneViewerDevice::Recenter() {
    Debug::Log(">>>>>>RECENTERING<<<<<<");
    // Without an XR device this call only logs. A new orientation reaches the kit through the next
    // UpdateState.
    if (platform::XrDevice* xr = platform::DeviceServices::Current().xr) xr->Recenter();
}

}  // namespace device

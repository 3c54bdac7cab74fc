/*
 * Owns the one stereo device and passes settings and requests on to it. Device makes it through
 * the factory on first need, and InitDevice then brings it to the current settings. HeadPoseAt,
 * Recenter and UpdateScreenData all go through Device, so whichever comes first creates it.
 * BuiltInProfile stands apart and needs no device.
 */
#include "platform/StereoKit.h"

#include <string>
#include <vector>

namespace platform {

std::string_view ViewerTypeName(ViewerType type) {
    switch (type) {
        case ViewerType::CardboardJun2014:
            return "CardboardJun2014";
        case ViewerType::HomidoMini:
            return "HomidoMini";
    }
    // Reached only by a value outside the enum, which gets an empty name.
    return {};
}

StereoKit& StereoKit::Instance() {
    static StereoKit kit;
    return kit;
}

void StereoKit::ResetForTests() {
    StereoKit& kit = Instance();
    kit.device_.reset();
    kit.factory_ = nullptr;
    kit.settings_ = StereoKitSettings{};
    kit.stateFrame_ = 0;
}

StereoDevice* StereoKit::Device() {
    // Without a factory the result is null, and a factory that returned null is asked again next
    // time.
    if (!device_ && factory_) {
        device_ = factory_(*this);
        // device_ is already set here, so a call back to Device during the start finds this device
        // and does not make a second.
        if (device_) InitDevice();
    }
    return device_.get();
}

void StereoKit::InitDevice() {
    StereoDevice& d = *device_;
    d.Init();
    std::vector<std::string> diagnostics;
    d.SupportsNativeDistortionCorrection(diagnostics);
    d.SupportsNativeUILayer(diagnostics);
    const StereoKitSettings& s = settings_;
    d.SetUILayerEnabled(s.uiLayerEnabled);
    d.SetVRModeEnabled(s.vrModeEnabled);
    d.SetDistortionCorrectionEnabled(s.distortionCorrectionEnabled);
    d.SetSettingsButtonEnabled(s.settingsButtonEnabled);
    d.SetAlignmentMarkerEnabled(s.alignmentMarkerEnabled);
    d.SetVRBackButtonEnabled(s.vrBackButtonEnabled);
    d.SetShowVrBackButtonOnlyInVR(s.showVrBackButtonOnlyInVR);
    d.SetNeckModelScale(s.neckModelScale);
    d.SetAutoDriftCorrectionEnabled(s.autoDriftCorrectionEnabled);
    d.SetElectronicDisplayStabilizationEnabled(s.electronicDisplayStabilizationEnabled);
    d.UpdateScreenData();
}

const HeadPose& StereoKit::HeadPoseAt(std::uint64_t frame) {
    StereoDevice* d = Device();
    if (!d) return rest_;
    // Several calls with frame 7 update the device once and share that pose; frame 8 updates it
    // again. Without a device the rest pose is returned.
    if (stateFrame_ != frame) {
        stateFrame_ = frame;
        d->UpdateState();
    }
    return d->headPose();
}

void StereoKit::Recenter() {
    if (StereoDevice* d = Device()) d->Recenter();
}

void StereoKit::UpdateScreenData() {
    if (StereoDevice* d = Device()) d->UpdateScreenData();
}

ViewerProfile StereoKit::BuiltInProfile(ViewerType type, const ViewerProfile::Screen& screen) {
    ViewerProfile p;
    p.screen = screen;
    switch (type) {
        case ViewerType::CardboardJun2014:
            p.lenses = {0.060f, 0.035f, 0.042f, ViewerProfile::kAlignBottom};
            p.maxFov = {40.0f, 40.0f, 40.0f, 40.0f};
            p.distortion = LensDistortion(0.44f, 0.16f);
            break;
        case ViewerType::HomidoMini:
            // A small viewer for small phones: closer lenses, a wider view.
            p.lenses = {0.056f, 0.031f, 0.036f, ViewerProfile::kAlignBottom};
            p.maxFov = {45.0f, 45.0f, 45.0f, 45.0f};
            p.distortion = LensDistortion(0.30f, 0.10f);
            break;
    }
    // Must follow the switch, since it is computed from the distortion chosen there.
    p.inverseDistortion = ApproximateInverse(p.distortion, 1.0f, 100);
    return p;
}

LensDistortion StereoKit::ApproximateInverse(const LensDistortion& distortion, float maxRadius, int samples) {
    return distortion.ApproximateInverse(maxRadius, samples);
}

}  // namespace platform

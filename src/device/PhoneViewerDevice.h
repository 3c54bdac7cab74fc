#pragma once
// The stereo kit's device for this system, the only device class there is:
// the head orientation from the XR device interface with a neck model, the
// screen measured in metres from its pixels and density, and the viewer's lens
// profile from the viewer parameter provider, with a built-in profile when
// the provider fails.
#include <vector>

#include "engine/Math.h"
#include "platform/StereoDevice.h"
#include "platform/XrDevice.h"

namespace device {

class PhoneViewerDevice final : public platform::StereoDevice {
public:
    // The eyes' offset from the neck pivot, metres.
    static constexpr engine::Vector3 neckOffset{0.0f, 0.075f, 0.08f};
    // Below this larger screen side (metres) a failing provider gives the small viewer.
    static constexpr float kSmallScreen = 0.134f;
    static constexpr float kScreenBorder = 0.003f;

    explicit PhoneViewerDevice(platform::StereoKit& kit);

    // Makes this the kit's device class, unless one is set already.
    static void Install();

    void Init() override {}
    void SetUILayerEnabled(bool) override {}
    void SetVRModeEnabled(bool) override {}
    void SetDistortionCorrectionEnabled(bool) override {}
    void SetSettingsButtonEnabled(bool) override {}
    void SetAlignmentMarkerEnabled(bool) override {}
    void SetVRBackButtonEnabled(bool) override {}
    void SetShowVrBackButtonOnlyInVR(bool) override {}
    // The head-pose update reads the kit's scale each time.
    void SetNeckModelScale(float) override {}
    void SetAutoDriftCorrectionEnabled(bool) override {}
    void SetElectronicDisplayStabilizationEnabled(bool) override {}
    bool SupportsNativeDistortionCorrection(std::vector<std::string>&) override { return false; }
    bool SupportsNativeUILayer(std::vector<std::string>&) override { return false; }
    void UpdateState() override;
    void UpdateScreenData() override;
    void Recenter() override;
    void PostRender(const engine::TexturePtr&) override {}

    // The provider's vertical alignment (0 bottom, 1 centre, 2 top) in the
    // kit's constants (1, 0, -1); other values unchanged.
    static int KitAlignment(int providerAlignment);

private:
    std::vector<platform::XrNodeState> nodeStatesCache;
};

}  // namespace device

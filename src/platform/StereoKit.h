#pragma once
// The stereo rendering kit for phone viewers: it owns the one device of the
// process (made by the factory the system supplies, on the first request),
// passes its settings to it, updates the head pose at most once per frame,
// forwards recentring and screen-data updates, and offers the built-in viewer
// profiles and the approximate inverse of a lens distortion.
//
// The kit is process-wide, as the device it keeps; tests put it back with
// ResetForTests.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/LensDistortion.h"
#include "platform/StereoDevice.h"
#include "platform/ViewerProfile.h"

namespace platform {

// The kit's built-in viewers.
enum class ViewerType { CardboardJun2014 = 0, HomidoMini = 3 };
std::string_view ViewerTypeName(ViewerType type);

struct StereoKitSettings {
    bool uiLayerEnabled = false;
    bool vrModeEnabled = true;
    bool distortionCorrectionEnabled = true;
    bool settingsButtonEnabled = false;
    bool alignmentMarkerEnabled = false;
    bool vrBackButtonEnabled = false;
    bool showVrBackButtonOnlyInVR = true;
    float neckModelScale = 1.0f;
    bool autoDriftCorrectionEnabled = true;
    bool electronicDisplayStabilizationEnabled = false;
    // The screen the built-in profiles are made for (metres).
    ViewerProfile::Screen screenSize;
};

class StereoKit {
public:
    using DeviceFactory = std::function<std::unique_ptr<StereoDevice>(StereoKit&)>;

    static StereoKit& Instance();
    // Drops the device, the factory and the settings.
    static void ResetForTests();

    // Which device class the kit makes; set before the first request.
    void SetDeviceFactory(DeviceFactory factory) { factory_ = std::move(factory); }
    bool hasDeviceFactory() const { return static_cast<bool>(factory_); }
    // The device, made and initialised on the first request; nullptr without a factory.
    StereoDevice* Device();
    bool hasDevice() const { return device_ != nullptr; }

    StereoKitSettings& settings() { return settings_; }
    const StereoKitSettings& settings() const { return settings_; }
    float neckModelScale() const { return settings_.neckModelScale; }

    // The device's head pose for frame `frame`, updated once per frame.
    const HeadPose& HeadPoseAt(std::uint64_t frame);
    void Recenter();
    // Reads the screen and the viewer profile again.
    void UpdateScreenData();
    // The last frame the pose was updated in (0: never).
    std::uint64_t lastStateFrame() const { return stateFrame_; }

    // The built-in profile of `type` for `screen`.
    static ViewerProfile BuiltInProfile(ViewerType type, const ViewerProfile::Screen& screen);
    // Fits the inverse of `distortion` over radii up to `maxRadius` with `samples` samples.
    static LensDistortion ApproximateInverse(const LensDistortion& distortion, float maxRadius, int samples);

private:
    StereoKit() = default;
    void InitDevice();

    DeviceFactory factory_;
    std::unique_ptr<StereoDevice> device_;
    StereoKitSettings settings_;
    HeadPose rest_;
    std::uint64_t stateFrame_ = 0;
};

}  // namespace platform

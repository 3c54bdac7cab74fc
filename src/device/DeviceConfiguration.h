#pragma once
// The app's process-wide settings that this layer reads and writes: the
// control type, whether the screen resolution was configured, and the drag
// menu's first and third scroll trigger angles, with the two notification
// texts of the input swap. They belong to the content layer's Configuration,
// which installs an adapter here (Install); until one is installed a local
// copy with the same start values stands in.
#include <string>
#include <string_view>

namespace device {

enum class VRControlType { GAZE = 0, CONTROLLER = 1 };
// "GAZE", "CONTROLLER", or the value in decimal.
std::string VRControlTypeName(VRControlType type);

class DeviceConfiguration {
public:
    static constexpr std::string_view NOTIF_INPUT_SWAP_GAZE = "Gaze Control Active";
    static constexpr std::string_view NOTIF_ICON_CONTROLLER_SLEEP = "controller_sleep";

    virtual ~DeviceConfiguration() = default;

    virtual VRControlType controlType() const = 0;
    virtual void SetControlType(VRControlType type) = 0;
    virtual bool screenResolutionConfigured() const = 0;
    virtual float scrollTriggerAngle_w1() const = 0;
    virtual void SetScrollTriggerAngle_w1(float degrees) = 0;
    virtual float scrollTriggerAngle_w3() const = 0;
    virtual void SetScrollTriggerAngle_w3(float degrees) = 0;

    // The installed settings, or the local stand-in.
    static DeviceConfiguration& Current();
    // Not owned; nullptr goes back to the local stand-in.
    static void Install(DeviceConfiguration* settings);
    // Uninstalls and puts the local stand-in back to its start values.
    static void ResetForTests();
};

// The stand-in: GAZE, not configured, 6 and 14 degrees.
class LocalDeviceConfiguration final : public DeviceConfiguration {
public:
    VRControlType controlType() const override { return controlType_; }
    void SetControlType(VRControlType type) override { controlType_ = type; }
    bool screenResolutionConfigured() const override { return screenResolutionConfigured_; }
    void SetScreenResolutionConfigured(bool configured) { screenResolutionConfigured_ = configured; }
    float scrollTriggerAngle_w1() const override { return scrollTriggerAngle_w1_; }
    void SetScrollTriggerAngle_w1(float degrees) override { scrollTriggerAngle_w1_ = degrees; }
    float scrollTriggerAngle_w3() const override { return scrollTriggerAngle_w3_; }
    void SetScrollTriggerAngle_w3(float degrees) override { scrollTriggerAngle_w3_ = degrees; }

private:
    VRControlType controlType_ = VRControlType::GAZE;
    bool screenResolutionConfigured_ = false;
    float scrollTriggerAngle_w1_ = 6.0f;
    float scrollTriggerAngle_w3_ = 14.0f;
};

}  // namespace device

#pragma once
// The standalone-headset runtime: product name, controllers, their buttons and
// acceleration. The phone viewer has none of it, but the system still asks;
// PhoneViewerHeadsetRuntime answers that no controller is there, and
// FakeHeadsetRuntime lets a test connect one and press its buttons.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace platform {

enum class HeadsetController : std::uint32_t {
    None = 0,
    Touchpad = 1,
    LTrackedRemote = 2,
    RTrackedRemote = 3,
    Gamepad = 4,
};
// "None", "Touchpad", ...; empty for a value outside the list.
std::string_view HeadsetControllerName(HeadsetController controller);

enum class HeadsetButton { PrimaryTouchpad, PrimaryIndexTrigger };

class HeadsetRuntime {
public:
    virtual ~HeadsetRuntime() = default;
    virtual std::string productName() const = 0;
    virtual HeadsetController activeController() const = 0;
    virtual bool IsControllerConnected(HeadsetController controller) const = 0;
    virtual engine::Vector3 LocalControllerAcceleration(HeadsetController controller) const = 0;
    // The button went down during the current frame (every reader sees it for that frame only).
    virtual bool GetDown(HeadsetButton button, HeadsetController controller) const = 0;
};

class PhoneViewerHeadsetRuntime final : public HeadsetRuntime {
public:
    std::string productName() const override { return "Phone Viewer"; }
    HeadsetController activeController() const override { return HeadsetController::None; }
    bool IsControllerConnected(HeadsetController) const override { return false; }
    engine::Vector3 LocalControllerAcceleration(HeadsetController) const override { return engine::Vector3(0.0f); }
    bool GetDown(HeadsetButton, HeadsetController) const override { return false; }
};

class FakeHeadsetRuntime final : public HeadsetRuntime {
public:
    std::string product = "Phone Viewer";
    HeadsetController active = HeadsetController::None;
    bool leftRemoteConnected = false;
    bool rightRemoteConnected = false;
    engine::Vector3 acceleration{0.0f};

    // The button reads as gone down during the next frame (engine frame count + 1).
    void PressDown(HeadsetButton button);

    std::string productName() const override { return product; }
    HeadsetController activeController() const override { return active; }
    bool IsControllerConnected(HeadsetController controller) const override;
    engine::Vector3 LocalControllerAcceleration(HeadsetController controller) const override;
    bool GetDown(HeadsetButton button, HeadsetController controller) const override;

private:
    std::uint64_t touchpadFrame_ = 0;
    std::uint64_t triggerFrame_ = 0;
};

}  // namespace platform

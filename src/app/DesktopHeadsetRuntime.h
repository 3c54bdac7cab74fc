#pragma once
// The headset runtime of a desktop run: a phone viewer, so no controller is
// connected, but the viewer's trigger (the mouse button or the space bar)
// reads as the controller's trigger: pressed between two frames, it went
// down during the next frame, for that frame only.
#include <cstdint>

#include "platform/HeadsetRuntime.h"

namespace app {

class DesktopHeadsetRuntime final : public platform::HeadsetRuntime {
public:
    void PressTrigger();

    std::string productName() const override { return "Phone Viewer"; }
    platform::HeadsetController activeController() const override { return platform::HeadsetController::None; }
    bool IsControllerConnected(platform::HeadsetController) const override { return false; }
    engine::Vector3 LocalControllerAcceleration(platform::HeadsetController) const override {
        return engine::Vector3(0.0f);
    }
    bool GetDown(platform::HeadsetButton button, platform::HeadsetController controller) const override;

private:
    std::uint64_t triggerFrame_ = 0;
};

}  // namespace app

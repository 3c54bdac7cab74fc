/*
 * Names controllers and simulates a headset whose button presses are tied to the engine's frame
 * counter. PressDown stores a frame number and GetDown compares it with the current one, so a
 * press expires without a reset.
 */
#include "platform/HeadsetRuntime.h"

#include "engine/Time.h"

namespace platform {

std::string_view HeadsetControllerName(HeadsetController controller) {
    switch (controller) {
        case HeadsetController::None:
            return "None";
        case HeadsetController::Touchpad:
            return "Touchpad";
        case HeadsetController::LTrackedRemote:
            return "LTrackedRemote";
        case HeadsetController::RTrackedRemote:
            return "RTrackedRemote";
        case HeadsetController::Gamepad:
            return "Gamepad";
    }
    return {};
}

void FakeHeadsetRuntime::PressDown(HeadsetButton button) {
    // Pressed in frame 10, the button reads as down in frame 11 and no longer in frame 12.
    const std::uint64_t next = engine::Time::frameCount() + 1;
    (button == HeadsetButton::PrimaryTouchpad ? touchpadFrame_ : triggerFrame_) = next;
}

bool FakeHeadsetRuntime::IsControllerConnected(HeadsetController controller) const {
    switch (controller) {
        case HeadsetController::LTrackedRemote:
            return leftRemoteConnected;
        case HeadsetController::RTrackedRemote:
            return rightRemoteConnected;
        case HeadsetController::None:
            return false;
        // These two have no flag of their own and count as connected only while active; a remote
        // can be connected without being active.
        case HeadsetController::Touchpad:
        case HeadsetController::Gamepad:
            break;
    }
    return active == controller;
}

engine::Vector3 FakeHeadsetRuntime::LocalControllerAcceleration(HeadsetController controller) const {
    // None is ruled out first because it equals `active` by default.
    return controller != HeadsetController::None && controller == active ? acceleration : engine::Vector3(0.0f);
}

bool FakeHeadsetRuntime::GetDown(HeadsetButton button, HeadsetController controller) const {
    if (controller == HeadsetController::None || controller != active) return false;
    const std::uint64_t frame = button == HeadsetButton::PrimaryTouchpad ? touchpadFrame_ : triggerFrame_;
    // 0 stands for no press yet, so an untouched button does not match frame 0.
    return frame != 0 && frame == engine::Time::frameCount();
}

}  // namespace platform

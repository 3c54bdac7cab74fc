/*
 * Stores the next frame's number on a press, so the trigger reads as down while that frame runs; 0
 * means no press yet.
 */
#include "app/DesktopHeadsetRuntime.h"

#include "engine/Time.h"

namespace app {

void DesktopHeadsetRuntime::PressTrigger() { triggerFrame_ = engine::Time::frameCount() + 1; }

bool DesktopHeadsetRuntime::GetDown(platform::HeadsetButton button, platform::HeadsetController) const {
    return button == platform::HeadsetButton::PrimaryIndexTrigger && triggerFrame_ != 0 &&
           triggerFrame_ == engine::Time::frameCount();
}

}  // namespace app

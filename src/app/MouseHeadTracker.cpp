/*
 * Adds up mouse motion as yaw and pitch and builds the orientation from them when asked.
 */
#include "app/MouseHeadTracker.h"

namespace app {

void MouseHeadTracker::Move(int dx, int dy) {
    yaw_ = engine::Mathf::Repeat(yaw_ + static_cast<float>(dx) * kDegreesPerPixel, 360.0f);
    // Repeat can round a tiny negative yaw up to 360.
    if (yaw_ >= 360.0f) yaw_ = 0.0f;
    pitch_ = engine::Mathf::Clamp(pitch_ + static_cast<float>(dy) * kDegreesPerPixel, -kMaxPitch, kMaxPitch);
}

void MouseHeadTracker::Recenter() {
    yaw_ = 0.0f;
    pitch_ = 0.0f;
}

engine::Quaternion MouseHeadTracker::Orientation() { return engine::Quat::Euler(pitch_, yaw_, 0.0f); }

}  // namespace app

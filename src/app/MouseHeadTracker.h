#pragma once
// The head pose on the desktop: the mouse turns the head (moving right turns
// right, moving down looks down), the pitch stops short of straight up and
// down, and recentring looks level along the rig's heading again.
#include "engine/Math.h"
#include "platform/HeadTracker.h"

namespace app {

class MouseHeadTracker final : public platform::HeadTracker {
public:
    static constexpr float kDegreesPerPixel = 0.15f;
    static constexpr float kMaxPitch = 89.0f;

    void Move(int dx, int dy);
    void Recenter();
    // Degrees: yaw in [0, 360), pitch in [-kMaxPitch, kMaxPitch].
    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }

    engine::Quaternion Orientation() override;

private:
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
};

}  // namespace app

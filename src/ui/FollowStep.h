#pragma once
// The turning step that keeps a panel or the look-down menu in front of the
// user: the head's yaw Y is kept inside a window of half-width W around a
// centre C; when the yaw leaves it, the target rotation turns by the excess
// and the window moves with it, across 0/360 too. The branches and clamps are
// kept as they are, so a head turned nearly opposite the centre within one
// frame may give no turn or a clamped turn of 0.
#include "engine/Math.h"

namespace engine {
class Transform;
}
namespace viewer {
class CameraRig;
}

namespace ui {

struct FollowTurn {
    enum class Branch { None, Lower, Higher };
    Branch branch = Branch::None;
    float turn = 0.0f;    // degrees; 0 unless a branch was taken (it may be 0 then too)
    float centre = 0.0f;  // the window's centre afterwards, [0, 360)
    bool turned() const { return branch != Branch::None; }
};

// C, W and Y in degrees, C and Y in [0, 360).
FollowTurn FollowStep(float centre, float halfWidth, float yaw);

// What a follower keeps between frames.
struct FollowState {
    float& initMenuTriggeredRelativeY;
    float& scrollAngle;
    engine::Quaternion& newRot;
};

// One frame of following for `anchor`: the step for yaw `yaw`, the target
// turned about the anchor's up axis, and the anchor moved towards the target
// by the fraction smoothDeltaTime × speed (at most 1).
void FollowFrame(engine::Transform& anchor, FollowState state, float halfWidth, float yaw, float speed,
                 float smoothDeltaTime);

// The head's orientation relative to start-up as pitch, yaw and roll, each
// in [0, 360) (pitch grows looking down); zero without a rig.
engine::Vector3 RelativeHeadTurn(const viewer::CameraRig* rig);

// The yaw of a rotation, the heading that rotation gives: its yaw-pitch-roll angle about y.
float YawOfRotation(const engine::Quaternion& rotation);

}  // namespace ui

/*
 * Keeps a yaw inside a moving window and eases an anchor towards the rotation this gives.
 * FollowStep is pure arithmetic. FollowFrame stores its result through the references in
 * FollowState and then turns the anchor.
 */
#include "ui/FollowStep.h"

#include <algorithm>
#include <cmath>

#include "engine/Transform.h"
#include "viewer/CameraRig.h"

namespace ui {

FollowTurn FollowStep(float c, float w, float y) {
    float lower = c - w;
    if (lower < 0.0f) lower += 360.0f;
    const float upper = std::fmod(c + w, 360.0f);
    const float d = c - y;
    FollowTurn out;
    out.centre = c;
    // d < -180 means the yaw lies below the centre across 0: c = 10, w = 30, y = 335 gives lower
    // 340, turn -5 and centre 5.
    if ((y < lower && std::fabs(lower - y) <= std::fabs(upper - y) && d < 180.0f) || d < -180.0f) {
        float a = std::fabs(y - lower) < 180.0f ? y - lower : y - lower - 360.0f;
        a = std::clamp(a, -360.0f, 0.0f);
        float next = c + a;
        if (next < 0.0f) next += 360.0f;
        out.branch = FollowTurn::Branch::Lower;
        out.turn = a;
        out.centre = next;
        return out;
    }
    // The mirror case: c = 350, w = 30, y = 25 gives upper 20, turn 5 and centre 355.
    const bool higher = y <= upper ? d > 180.0f : (lower < upper || y < 180.0f || d > 180.0f);
    if (higher) {
        float a = std::fabs(y - upper) < 180.0f ? y - upper : y - upper + 360.0f;
        a = std::clamp(a, 0.0f, 360.0f);
        out.branch = FollowTurn::Branch::Higher;
        out.turn = a;
        out.centre = std::fmod(c + a, 360.0f);
    }
    return out;
}

void FollowFrame(engine::Transform& anchor, FollowState state, float halfWidth, float yaw, float speed,
                 float smoothDeltaTime) {
    const FollowTurn step = FollowStep(state.initMenuTriggeredRelativeY, halfWidth, yaw);
    if (step.turned()) {
        state.initMenuTriggeredRelativeY = step.centre;
        state.scrollAngle = step.turn;
        state.newRot = state.newRot * engine::Quat::AngleAxis(step.turn, anchor.up());
    }
    // Runs without a new turn too, so the anchor goes on easing; the clamp stops a long frame from
    // overshooting.
    const float fraction = std::clamp(smoothDeltaTime * speed, 0.0f, 1.0f);
    anchor.SetRotation(engine::Quat::Slerp(anchor.rotation(), state.newRot, fraction));
}

engine::Vector3 RelativeHeadTurn(const viewer::CameraRig* rig) {
    if (!rig) return engine::Vector3(0.0f);
    return engine::Quat::EulerAngles(rig->headPoseOrientation() * rig->headPoseInitialOrientation());
}

float YawOfRotation(const engine::Quaternion& rotation) { return engine::Quat::EulerAngles(rotation).y; }

}  // namespace ui

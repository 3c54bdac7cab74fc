#include "devtools/NavPointGeometry.h"

namespace devtools {

MarkerPose PlaceMarker(const fpr& current, const fpr& target, const engine::Vector3& evaluatorPosition) {
    MarkerPose pose;
    const engine::Quaternion turn = engine::Quat::Euler(current.rot);
    pose.position = kEyePoint + engine::Quat::Inverse(turn) * (target.pos - current.pos);
    // Towards the evaluator, then half a turn about its own up; a marker at the
    // evaluator's own position keeps no turn but the half turn.
    const engine::Quaternion look = engine::Quat::LookRotation(evaluatorPosition - pose.position, engine::Vec3::Up);
    pose.rotation = glm::normalize(look * engine::Quat::AngleAxis(180.0f, engine::Vec3::Up));
    return pose;
}

engine::Vector3 ThroughEvaluator(const fpr& current, const fpr& target, const engine::Matrix4& evaluatorToWorld) {
    const engine::Quaternion turn = engine::Quat::Euler(current.rot);
    const engine::Vector3 local = engine::Quat::Inverse(turn) * (target.pos - current.pos);
    return engine::Vector3(evaluatorToWorld * engine::Vector4(local, 1.0f));
}

}  // namespace devtools

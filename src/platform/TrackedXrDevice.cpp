/*
 * Reports one tracker orientation for both the centre eye and the head, turned by a yaw offset
 * that a pending recentring takes afresh from the current view direction.
 */
#include "platform/HeadTracker.h"
#include "platform/XrDevice.h"

namespace platform {

void TrackedXrDevice::GetNodeStates(std::vector<XrNodeState>& states) {
    const engine::Quaternion raw = tracker_.Orientation();
    if (recenterPending_) {
        recenterPending_ = false;
        yawOffset_ = engine::Quat::Euler(0.0f, -engine::YawOf(raw * engine::Vec3::Forward), 0.0f);
    }
    const engine::Quaternion head = yawOffset_ * raw;
    states.clear();
    states.push_back({XrNode::CenterEye, head});
    states.push_back({XrNode::Head, head});
}

}  // namespace platform

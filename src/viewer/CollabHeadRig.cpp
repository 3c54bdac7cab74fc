#include "viewer/CollabHeadRig.h"

#include "device/VR_SDKWrapper.h"

namespace viewer {

void CollabHeadRig::Awake() {
    if (!wrapper) wrapper = gameObject().GetComponent<device::VR_SDKWrapper>();
}

engine::Quaternion CollabHeadRig::headPoseOrientation() const {
    const device::VR_SDKWrapper* w = wrapper.get();
    return w ? w->headPoseOrientation() : engine::Quat::Identity();
}

engine::Vector3 CollabHeadRig::acceleration() const {
    // At rest the sensor reads the push against gravity, straight up in the
    // world, seen from the device: its z is +-1 when the screen faces up or down.
    return glm::inverse(headPoseOrientation()) * engine::Vector3(0.0f, 1.0f, 0.0f);
}

}  // namespace viewer

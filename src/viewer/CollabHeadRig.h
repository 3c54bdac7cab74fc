#pragma once
// The live session's view of the head: the rig facade's pose, and the
// acceleration a resting phone would read (gravity in the head's axes, in g),
// since the phone viewer reports no accelerometer of its own.
#include "collab/CollabPartners.h"
#include "engine/Handle.h"

namespace device {
class VR_SDKWrapper;
}

namespace viewer {

class CollabHeadRig : public collab::ICollabHead {
public:
    std::string TypeName() const override { return "CollabHeadRig"; }
    engine::Handle<device::VR_SDKWrapper> wrapper;

    engine::Quaternion headPoseOrientation() const override;
    engine::Vector3 acceleration() const override;

protected:
    void Awake() override;
};

}  // namespace viewer

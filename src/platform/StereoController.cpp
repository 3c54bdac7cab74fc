/*
 * Registers as a frame service in Awake and, on each poll while active, copies the kit's pose to
 * the head object.
 */
#include "platform/StereoController.h"

#include "engine/Engine.h"

namespace platform {

const HeadPose& StereoController::CurrentHeadPose() const {
    return kit().HeadPoseAt(engine().frameTime().frameCount);
}

void StereoController::Awake() {
    engine().AddFrameService(*this);
    registered_ = true;
}

void StereoController::OnDestroy() {
    // The flag keeps this from removing a service that Awake never added.
    if (registered_) engine().RemoveFrameService(*this);
    registered_ = false;
}

void StereoController::PollFrame() {
    if (!isActiveAndEnabled()) return;
    // Asked for even without a head object.
    const HeadPose& pose = CurrentHeadPose();
    if (engine::SceneObject* h = head.get()) {
        h->transform().SetLocalRotation(pose.rotation);
        h->transform().SetLocalPosition(pose.position);
    }
}

}  // namespace platform

#pragma once
// The stereo kit's main component, on the root of the phone-viewer rig. At
// the start of every frame it moves the head-pose object to the device's head
// pose (so every part of the frame sees the same pose; the kit makes its
// device on that first request), and it forwards recentring and screen-data
// updates.
#include "engine/Component.h"
#include "engine/FrameService.h"
#include "engine/Handle.h"
#include "engine/SceneObject.h"
#include "platform/StereoKit.h"

namespace platform {

class StereoController : public engine::Component, private engine::FrameService {
public:
    // The object the head pose is applied to (local position and rotation).
    engine::Handle<engine::SceneObject> head;

    StereoKit& kit() const { return StereoKit::Instance(); }
    // The device's head pose of the current frame.
    const HeadPose& CurrentHeadPose() const;
    void Recenter() { kit().Recenter(); }
    void UpdateScreenData() { kit().UpdateScreenData(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void PollFrame() override;
    bool registered_ = false;
};

}  // namespace platform

#pragma once
// The cursor's reticle: a hover animation while the gaze ray hits any UI
// element, an un-hover animation once it hits none.
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Handle.h"

namespace device {

class VRGazeInputModule;

class VR_TargetReticle : public engine::Component {
public:
    engine::Handle<VRGazeInputModule> gim;
    engine::Handle<engine::Animator> anim;
    bool isHovering = false;

protected:
    void Start() override;
    void LateUpdate() override;
};

}  // namespace device

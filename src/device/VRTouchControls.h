#pragma once
// The arrow keys step to the previous or next render, past the hide flags and
// the lobby test of the navigation actions; and the time since the first
// frame, which the idle detector reads (it is never reset).
#include "engine/Component.h"

namespace device {

class VRTouchControls : public engine::Component {
public:
    float timeElapsedSinceInteraction = 0.0f;

protected:
    void Update() override;
};

}  // namespace device
